// The web-control exports, keyed by the host window each control fills. Host's UI
// thread. A window without a control is ignored (false where there is a result).
#include <windows.h>

#include "include/tessark.h"
#include "webcontrol/web_control_registry.h"

namespace {

CefRefPtr<ChromeiumBrowserControl> controlOf(HWND host) {
  CefRefPtr<WebkitControl> control = webControls.findWebControlByWindow(host);
  return control ? control->getBrowserControl() : nullptr;
}

}  // namespace

void __cdecl CreateWebControl(const HWND& host, const wchar_t* url, const wchar_t* cookieFolder) {
  webControls.createWebControl(host, url, cookieFolder);
}

bool __cdecl CloseWebControl(const HWND& host) { return webControls.closeWebControl(host); }

bool __cdecl LoadUrl(const HWND& host, const wchar_t* url) {
  CefRefPtr<ChromeiumBrowserControl> c = controlOf(host);
  if (!c) return false;
  c->loadUrl(url);
  return true;
}

bool __cdecl GoBack(const HWND& host) {
  CefRefPtr<ChromeiumBrowserControl> c = controlOf(host);
  if (c) c->goBack();
  return c != nullptr;
}

bool __cdecl GoForward(const HWND& host) {
  CefRefPtr<ChromeiumBrowserControl> c = controlOf(host);
  if (c) c->goForward();
  return c != nullptr;
}

bool __cdecl Reload(const HWND& host) {
  CefRefPtr<ChromeiumBrowserControl> c = controlOf(host);
  if (c) c->reload();
  return c != nullptr;
}

bool __cdecl ReloadIgnoreCache(const HWND& host) {
  CefRefPtr<ChromeiumBrowserControl> c = controlOf(host);
  if (c) c->reloadIgnoreCache();
  return c != nullptr;
}

bool __cdecl Stop(const HWND& host) {
  CefRefPtr<ChromeiumBrowserControl> c = controlOf(host);
  if (c) c->stop();
  return c != nullptr;
}

bool __cdecl IsAudioMuted(const HWND& host) {
  CefRefPtr<ChromeiumBrowserControl> c = controlOf(host);
  return c && c->isAudioMuted();
}

void __cdecl SetAudioMuted(const HWND& host, const bool& mute) {
  if (CefRefPtr<ChromeiumBrowserControl> c = controlOf(host)) c->setAudioMuted(mute);
}
