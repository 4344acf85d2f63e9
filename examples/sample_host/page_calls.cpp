/*
 * Converts the host's wide texts to UTF-8 and hands them to a page through the view or control
 * window in the shared state, returning false while that window does not exist.
 */
#include "page_calls.h"

#include "platform/atl/cstringw.h"  // the platform's CStringW, which the library fills
#include "sample_state.h"
#include "tessark.h"

namespace sample {

bool callPageFunction(const std::wstring& fn, const std::wstring& text, std::wstring* result) {
  State& s = state();
  if (!s.view) return false;
  atl::CStringW answer;
  const bool ok = callJSMethod(s.view, utf8(fn).c_str(), utf8(text).c_str(), nullptr, &answer);
  // Written only on success, so a failed call leaves the caller's string as it was.
  if (ok && result) *result = std::wstring(answer.chars(), answer.length());
  return ok;
}

bool notifyControlPage(const std::wstring& method, const std::wstring& params) {
  State& s = state();
  if (!s.controlHost) return false;
  return asyncInvokedJSMethod(s.controlHost, "host", utf8(method).c_str(), utf8(params).c_str(), nullptr, false);
}

}  // namespace sample
