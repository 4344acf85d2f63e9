#pragma once
// The host's calls into its pages.
#include <string>

namespace sample {

// callJSMethod on the view: fn('text') in its main frame; true with the page's string
// result. Blocks the main thread until the page answers.
bool callPageFunction(const std::wstring& fn, const std::wstring& text, std::wstring* result);

// asyncInvokedJSMethod on the web control: the page's window.invokeMethod, one way.
bool notifyControlPage(const std::wstring& method, const std::wstring& params);

}  // namespace sample
