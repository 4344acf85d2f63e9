// The host-call handlers of ResponseUI: a page's call goes to the host's window table
// (views) or echo table (web controls), and the host's text comes back in the reply.
// UI thread; the tables are read at each call, a table or an entry that is null is
// skipped as a table not set.
#include <windows.h>

#include <string>

#include "hosttables/host_entry.h"
#include "handlers/host_text.h"
#include "handlers/request_values.h"
#include "handlers/response_ui.h"
#include "handlers/view_of_request.h"
#include "hosttables/host_tables.h"

namespace {

using zolv::intValue;
using zolv::wideValue;

// Values 0 to 2 wide texts, 3 an int: the request of invokeMethod and asyncCallMethod.
struct MethodCall {
  std::wstring s0, s1, s2;
  int32_t i3 = 0;
  bool read(const zolv::Instruct& r) {
    return wideValue(r, 0, &s0) && wideValue(r, 1, &s1) && wideValue(r, 2, &s2) && intValue(r, 3, &i3);
  }
};

// Value 0 an int, then `texts` wide texts, then a bool.
struct CrossCall {
  int32_t i0 = 0;
  std::wstring s[4];
  bool flag = false;
  bool read(const zolv::Instruct& r, size_t texts) {
    if (!intValue(r, 0, &i0)) return false;
    for (size_t i = 0; i < texts; ++i)
      if (!wideValue(r, i + 1, &s[i])) return false;
    return zolv::boolValue(r, texts + 1, &flag);
  }
};

}  // namespace

bool ResponseUI::rsp_invokeMethod(CefRefPtr<CefBrowser>, std::shared_ptr<zolv::Instruct> request,
                                  std::shared_ptr<zolv::Instruct> reply) {
  MethodCall c;
  if (!c.read(*request)) return false;
  if (const HWND window = zolv::liveViewWindow(*request)) {
    auto invoke = hostEntry(windowCallbacks, &WindowCallbacks::invokeMethod);
    if (!invoke) return false;
    reply->values.appendWString(zolv::hostText(invoke(window, &c.s0, &c.s1, &c.s2, c.i3)));
    return true;
  }
  auto echoInvoke = hostEntry(echoCallbacks, &EchoCallbacks::invokeMethod);
  if (!echoInvoke || !zolv::isWebControl(*request)) return false;
  int browserId = request->browserId;
  reply->values.appendWString(zolv::hostText(echoInvoke(&browserId, &c.s0, &c.s1, &c.s2, c.i3)));
  return true;
}

bool ResponseUI::rsp_crossInvokeWebMethod(CefRefPtr<CefBrowser>, std::shared_ptr<zolv::Instruct> request,
                                          std::shared_ptr<zolv::Instruct> reply) {
  CrossCall c;
  const HWND window = zolv::liveViewWindow(*request);
  auto cross = hostEntry(windowCallbacks, &WindowCallbacks::crossInvokeWebMethod);
  if (!window || !cross || !c.read(*request, 3)) return false;
  reply->values.appendWString(zolv::hostText(cross(window, c.i0, &c.s[0], &c.s[1], &c.s[2], c.flag)));
  return true;
}

bool ResponseUI::rsp_crossInvokeWebMethod2(CefRefPtr<CefBrowser>, std::shared_ptr<zolv::Instruct> request,
                                           std::shared_ptr<zolv::Instruct> reply) {
  CrossCall c;
  const HWND window = zolv::liveViewWindow(*request);
  auto cross2 = hostEntry(windowCallbacks, &WindowCallbacks::crossInvokeWebMethod2);
  if (!window || !cross2 || !c.read(*request, 4)) return false;
  reply->values.appendWString(zolv::hostText(cross2(window, c.i0, &c.s[0], &c.s[1], &c.s[2], &c.s[3], c.flag)));
  return true;
}

// One-way: the result is dropped by the engine. A view's page calls nothing.
bool ResponseUI::rsp_asyncCallMethod(CefRefPtr<CefBrowser>, std::shared_ptr<zolv::Instruct> request,
                                     std::shared_ptr<zolv::Instruct>) {
  MethodCall c;
  if (!c.read(*request)) return false;
  if (zolv::liveViewWindow(*request)) return windowCallbacks != nullptr;
  auto echoAsync = hostEntry(echoCallbacks, &EchoCallbacks::asyncCallMethod);
  if (!echoAsync || !zolv::isWebControl(*request)) return false;
  int browserId = request->browserId;
  echoAsync(&browserId, &c.s0, &c.s1, &c.s2, c.i3);
  return true;
}

bool ResponseUI::rsp_getInjectJS(CefRefPtr<CefBrowser>, std::shared_ptr<zolv::Instruct> request,
                                 std::shared_ptr<zolv::Instruct> reply) {
  std::wstring url, frameName;
  HWND window = zolv::liveViewWindow(*request);
  auto inject = hostEntry(windowCallbacks, &WindowCallbacks::getInjectJS);
  if (!window || !inject || !wideValue(*request, 0, &url) || !wideValue(*request, 1, &frameName)) return false;
  const std::wstring script = zolv::hostText(inject(&window, url.c_str(), frameName.c_str()));
  if (script.empty()) return false;
  reply->values.appendWString(script);
  return true;
}
