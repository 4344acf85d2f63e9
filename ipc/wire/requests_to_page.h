#pragma once
// The requests the host sends to a page process: calls into the page of a browser, the
// render speed, injected scripts and the closing of a browser. Each is written by its
// sender in app/ (or webview/) and read by its handler in handlers/ (or by the page call
// engine). S is a byte text (UTF-8), W a wide text, I a 32-bit int, L a 64-bit int, D a
// double, B a bool.
#include <cstdint>
#include <string>

#include "ipc/wire/request_layout.h"

namespace zolv {
namespace to_page {

using S = std::string;
using W = wstring16;
using I = int32_t;
using L = int64_t;
using D = double;
using B = bool;

// The page's window.invokeMethod: module, method, parameters, frame name ("" for the
// main frame), flag.
constexpr auto kInvokedJSMethod = RequestLayout<S, S, S, S, B>::sentBy("ClientHandler::invokedJSMethod");
constexpr auto kAsyncInvokedJSMethod = RequestLayout<S, S, S, S, B>::sentBy("ClientHandler::asyncInvokedJSMethod");
// Function, argument, frame name.
constexpr auto kCallJSMethod = RequestLayout<S, S, S>::sentBy("ClientHandler::callJSMethod");
// x, y, screen x, screen y, the message time in seconds.
constexpr auto kQueryElementAttrib = RequestLayout<I, I, I, I, D>::sentBy("ClientHandler::queryElementAttrib");
// The factor.
constexpr auto kAdjustRenderSpeed = RequestLayout<D>::sentBy("ClientHandler::AdjustRenderSpeed");
// Frame id, script.
constexpr auto kInjectJS = RequestLayout<L, W>::named("injectJS");
// The browser id; answered by the page call engine itself.
constexpr auto kCloseBrowser = RequestLayout<I>::named("closeBrowser");

}  // namespace to_page
}  // namespace zolv
