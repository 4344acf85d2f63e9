// The page handlers that run script for the host: calls of the page's invokeMethod, of
// any page function, and injected scripts. Renderer thread.
#include <cwchar>
#include <type_traits>

#include "handlers/doc_complete.h"
#include "handlers/page_scripts.h"
#include "handlers/response_render.h"
#include "handlers/v8_text.h"
#include "ipc/wire/requests_to_page.h"
#include "yrq_frame.h"

namespace {

namespace req = zolv::to_page;

const char kInvokeMethod[] = "invokeMethod";

// The main frame for an empty name, else the frame of that name.
CefRefPtr<CefFrame> frameNamed(CefRefPtr<CefBrowser> browser, const std::string& name) {
  // A named frame that does not exist gives a null reference, which the callers test.
  if (!browser) return nullptr;
  return name.empty() ? browser->GetMainFrame() : browser->GetFrame(CefString(name));
}

// Runs script in the frame's V8 context, and fails when there is no frame or no context. The
// exception stays here: the caller learns only that the evaluation failed.
bool evalIn(CefRefPtr<CefFrame> frame, const std::string& script, CefRefPtr<CefV8Value>* result) {
  CefRefPtr<CefV8Context> context = frame ? frame->GetV8Context() : nullptr;
  if (!context) return false;
  CefRefPtr<CefV8Value> value;
  CefRefPtr<CefV8Exception> exception;
  const bool ok = context->Eval(CefString(script), value, exception);
  // Stored even when the evaluation failed, so the return value has to be checked first.
  if (result) *result = value;
  return ok;
}

}  // namespace

bool ResponseRender::invokeJS(CefRefPtr<CefBrowser> browser, const zolv::Instruct& request,
                              CefRefPtr<CefV8Value>* result) {
  // Both invoke requests have this layout.
  static_assert(std::is_same<decltype(req::kInvokedJSMethod), decltype(req::kAsyncInvokedJSMethod)>::value,
                "the two invoke requests share one layout");
  std::string module, method, parameters, frameName;
  bool flag = false;
  if (!req::kInvokedJSMethod.read(request, &module, &method, &parameters, &frameName, &flag)) return false;
  CefRefPtr<CefFrame> frame = frameNamed(browser, frameName);
  if (!frame) return false;
  if (parameters.empty())
    return evalIn(frame, page_scripts::invokeMethodScript(module, method, parameters, flag), result);
  // With parameters the function is called directly: nothing needs quoting.
  CefRefPtr<CefV8Context> context = frame->GetV8Context();
  if (!context) return false;
  CefRefPtr<CefV8Exception> exception;
  CefRefPtr<CefV8Value> value;
  const bool ok = context->CallGlobalFunction(kInvokeMethod, CefString(module), CefString(method),
                                              CefString(parameters), flag, value, exception);
  *result = value;
  return ok;
}

bool ResponseRender::rsp_invokedJSMethod(const zolv::ResolvedBrowser& page, zolv::InstructPtr request,
                                         zolv::InstructPtr reply) {
  CefRefPtr<CefV8Value> result;
  if (!invokeJS(page.browser, *request, &result)) return false;
  if (result) reply->values.appendWString(v8ValueToWString(result));
  return true;
}

bool ResponseRender::rsp_asyncInvokedJSMethod(const zolv::ResolvedBrowser& page, zolv::InstructPtr request,
                                              zolv::InstructPtr) {
  CefRefPtr<CefV8Value> result;
  return invokeJS(page.browser, *request, &result);
}

bool ResponseRender::rsp_callJSMethod(const zolv::ResolvedBrowser& page, zolv::InstructPtr request,
                                      zolv::InstructPtr reply) {
  std::string function, argument, frameName;
  if (!req::kCallJSMethod.read(*request, &function, &argument, &frameName)) return false;
  CefRefPtr<CefFrame> frame = frameNamed(page.browser, frameName);
  if (!frame) return false;
  CefRefPtr<CefV8Value> result;
  if (!evalIn(frame, page_scripts::callJSMethodScript(function, argument), &result)) return false;
  if (result && result->IsString()) reply->values.appendWString(result->GetStringValue().ToWString());
  return true;
}

bool ResponseRender::rsp_injectJS(const zolv::ResolvedBrowser& page, zolv::InstructPtr request, zolv::InstructPtr) {
  int64_t frameId = 0;
  std::wstring script;
  if (!page.browser || !req::kInjectJS.read(*request, &frameId, &script)) return false;
  CefRefPtr<CefFrame> frame = page.browser->GetFrame(static_cast<int64>(frameId));
  if (!frame) return false;
  evalIn(frame, CefString(script).ToString(), nullptr);
  return true;
}

namespace {

const char kHitTestAttribute[] = "data-nc";
// Regions that start a window drag or resize from the page.
const wchar_t* const hitTestNames[] = {L"caption", L"top",    L"topleft",    L"topright",   L"left",
                                       L"right",   L"bottom", L"bottomleft", L"bottomright"};

// Compares the whole name without regard to case: "TopLeft" matches, "caption2" does not.
bool isHitTestName(const std::wstring& value) {
  for (const wchar_t* name : hitTestNames)
    if (_wcsicmp(value.c_str(), name) == 0) return true;
  return false;
}

}  // namespace

bool ResponseRender::rsp_queryElementAttrib(const zolv::ResolvedBrowser& page, zolv::InstructPtr request,
                                            zolv::InstructPtr reply) {
  int32_t point[4] = {};
  double time = 0.0;
  if (!req::kQueryElementAttrib.read(*request, &point[0], &point[1], &point[2], &point[3], &time)) return false;
  CefString value;
  // Until the document is complete the page has no regions to report.
  if (page.browser && docComplete.isComplete(page.browser->GetIdentifier()))
    page.browser->QueryElementAttribute(point[0], point[1], point[2], point[3], time, kHitTestAttribute, value);
  const std::wstring text = value.ToWString();
  reply->values.appendWString(text);
  if (!text.empty() && isHitTestName(text)) {
    // The page starts the move or resize itself; its outcome does not change the answer.
    if (CefRefPtr<CefFrame> main = page.browser->GetMainFrame())
      evalIn(main, page_scripts::invokeMethodScript("UI", "NCMouseDown", "", true), nullptr);
  }
  return true;
}
