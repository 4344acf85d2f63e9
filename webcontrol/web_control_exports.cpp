// The web-control exports, keyed by the host window each control fills. Host's UI
// thread. A window without a control is ignored (false where there is a result).
#include <windows.h>

#include "include/tessark.h"
#include "webcontrol/web_control_registry.h"

namespace {

// Null for an unknown window. The returned reference keeps the browser part alive through the
// caller's call, even if the control leaves the registry meanwhile.
CefRefPtr<ChromeiumBrowserControl> controlOf(HWND host) {
  CefRefPtr<WebkitControl> control = webControls.findWebControlByWindow(host);
  return control ? control->getBrowserControl() : nullptr;
}

// Runs the method on the window's control; whether there was one.
bool withControl(HWND host, void (ChromeiumBrowserControl::*method)()) {
  CefRefPtr<ChromeiumBrowserControl> c = controlOf(host);
  if (c) (c.get()->*method)();
  // Tells whether the window has a control, not whether the method had a browser to act on: GoBack
  // before the browser exists answers true and does nothing.
  return c != nullptr;
}

}  // namespace

void __cdecl CreateWebControl(const HWND& host, const wchar_t* url, const wchar_t* cookieFolder) {
  webControls.createWebControl(host, url, cookieFolder);
}

// Also false while the control has no browser to close; it then stays registered and its window
// stays subclassed, so the call can be repeated later.
bool __cdecl CloseWebControl(const HWND& host) { return webControls.closeWebControl(host); }

bool __cdecl LoadUrl(const HWND& host, const wchar_t* url) {
  CefRefPtr<ChromeiumBrowserControl> c = controlOf(host);
  if (!c) return false;
  // The answer of loadUrl is dropped: with a control present the result is true even for a null
  // url or a browser not yet reported.
  c->loadUrl(url);
  return true;
}

bool __cdecl GoBack(const HWND& host) { return withControl(host, &ChromeiumBrowserControl::goBack); }
bool __cdecl GoForward(const HWND& host) { return withControl(host, &ChromeiumBrowserControl::goForward); }
bool __cdecl Reload(const HWND& host) { return withControl(host, &ChromeiumBrowserControl::reload); }
bool __cdecl ReloadIgnoreCache(const HWND& host) {
  return withControl(host, &ChromeiumBrowserControl::reloadIgnoreCache);
}
bool __cdecl Stop(const HWND& host) { return withControl(host, &ChromeiumBrowserControl::stop); }

bool __cdecl IsAudioMuted(const HWND& host) {
  CefRefPtr<ChromeiumBrowserControl> c = controlOf(host);
  // False may mean that sound is on, that there is no browser yet, or that the window has no
  // control.
  return c && c->isAudioMuted();
}

void __cdecl SetAudioMuted(const HWND& host, const bool& mute) {
  if (CefRefPtr<ChromeiumBrowserControl> c = controlOf(host)) c->setAudioMuted(mute);
}

bool __cdecl asyncInvokedJSMethod(const HWND& host, const char* module, const char* method, const char* params,
                                  const char* frameName, bool flag) {
  CefRefPtr<ChromeiumBrowserControl> c = controlOf(host);
  // Unlike LoadUrl, this passes on the control's own answer, so true needs a browser and a client
  // that took the call.
  return c && c->asyncInvokedJSMethod(module, method, params, frameName, flag);
}

void __cdecl AdjustRenderSpeed(const HWND& host, const double& factor) {
  if (CefRefPtr<ChromeiumBrowserControl> c = controlOf(host)) c->adjustRenderSpeed(factor);
}

void __cdecl SendMouseClickEvent(const HWND& host, const UINT& message, const DWORD& a, const DWORD& b) {
  if (CefRefPtr<ChromeiumBrowserControl> c = controlOf(host)) c->sendMouseClickEvent(message, a, b);
}
