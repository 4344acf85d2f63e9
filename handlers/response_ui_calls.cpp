// The host-call handlers of ResponseUI: a page's call goes to the host's window table
// (views) or echo table (web controls), and the host's text comes back in the reply.
// UI thread; the tables are read at each call, a table or an entry that is null is
// skipped as a table not set.
#include <windows.h>

#include <string>

#include "hosttables/host_entry.h"
#include "handlers/host_text.h"
#include "handlers/response_ui.h"
#include "handlers/view_of_request.h"
#include "ipc/wire/requests_to_host.h"
#include "hosttables/host_tables.h"

namespace {

namespace req = zolv::to_host;
using handlers::hostText;
using handlers::isWebControl;
using handlers::liveViewWindow;

// The values of invokeMethod and asyncCallMethod.
struct MethodCall {
  std::wstring module, method, parameters;
  int32_t extra = 0;
};

}  // namespace

bool ResponseUI::rsp_invokeMethod(const zolv::ResolvedBrowser& target, zolv::InstructPtr request,
                                  zolv::InstructPtr reply) {
  MethodCall c;
  if (!req::kInvokeMethod.read(*request, &c.module, &c.method, &c.parameters, &c.extra)) return false;
  if (const HWND window = liveViewWindow(target)) {
    auto invoke = hostEntry(windowCallbacks, &WindowCallbacks::invokeMethod);
    if (!invoke) return false;
    reply->values.appendWString(hostText(invoke(window, &c.module, &c.method, &c.parameters, c.extra)));
    return true;
  }
  auto echoInvoke = hostEntry(echoCallbacks, &EchoCallbacks::invokeMethod);
  if (!echoInvoke || !isWebControl(target)) return false;
  int browserId = request->browserId;
  reply->values.appendWString(hostText(echoInvoke(&browserId, &c.module, &c.method, &c.parameters, c.extra)));
  return true;
}

bool ResponseUI::rsp_crossInvokeWebMethod(const zolv::ResolvedBrowser& target, zolv::InstructPtr request,
                                          zolv::InstructPtr reply) {
  int32_t first = 0;
  std::wstring s[3];
  bool flag = false;
  const HWND window = liveViewWindow(target);
  auto cross = hostEntry(windowCallbacks, &WindowCallbacks::crossInvokeWebMethod);
  if (!window || !cross || !req::kCrossInvokeWebMethod.read(*request, &first, &s[0], &s[1], &s[2], &flag)) return false;
  reply->values.appendWString(hostText(cross(window, first, &s[0], &s[1], &s[2], flag)));
  return true;
}

bool ResponseUI::rsp_crossInvokeWebMethod2(const zolv::ResolvedBrowser& target, zolv::InstructPtr request,
                                           zolv::InstructPtr reply) {
  int32_t first = 0;
  std::wstring s[4];
  bool flag = false;
  const HWND window = liveViewWindow(target);
  auto cross2 = hostEntry(windowCallbacks, &WindowCallbacks::crossInvokeWebMethod2);
  if (!window || !cross2 || !req::kCrossInvokeWebMethod2.read(*request, &first, &s[0], &s[1], &s[2], &s[3], &flag))
    return false;
  reply->values.appendWString(hostText(cross2(window, first, &s[0], &s[1], &s[2], &s[3], flag)));
  return true;
}

// One-way: the result is dropped by the engine. A view's page calls nothing.
bool ResponseUI::rsp_asyncCallMethod(const zolv::ResolvedBrowser& target, zolv::InstructPtr request,
                                     zolv::InstructPtr) {
  MethodCall c;
  if (!req::kAsyncCallMethod.read(*request, &c.module, &c.method, &c.parameters, &c.extra)) return false;
  if (liveViewWindow(target)) return windowCallbacks != nullptr;
  auto echoAsync = hostEntry(echoCallbacks, &EchoCallbacks::asyncCallMethod);
  if (!echoAsync || !isWebControl(target)) return false;
  int browserId = request->browserId;
  echoAsync(&browserId, &c.module, &c.method, &c.parameters, c.extra);
  return true;
}

bool ResponseUI::rsp_getInjectJS(const zolv::ResolvedBrowser& target, zolv::InstructPtr request,
                                 zolv::InstructPtr reply) {
  std::wstring url, frameName;
  HWND window = liveViewWindow(target);
  auto inject = hostEntry(windowCallbacks, &WindowCallbacks::getInjectJS);
  if (!window || !inject || !req::kGetInjectJS.read(*request, &url, &frameName)) return false;
  const std::wstring script = hostText(inject(&window, url.c_str(), frameName.c_str()));
  if (script.empty()) return false;
  reply->values.appendWString(script);
  return true;
}
