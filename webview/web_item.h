#pragma once
// One web view: its client, its browser provider and its window. The factory's map holds
// it; exports that wait hold their own reference for the length of the call. UI thread.
#include "webview/browser_provider.h"
#include "webview/osr_window.h"

class WebItem : public CefBase {
 public:
  // Declared in reverse order of release: window, then provider, then handler.
  CefRefPtr<ClientHandler> handler;
  CefRefPtr<BrowserProvider> provider;
  CefRefPtr<OSRWindow> window;
  int unitId = 0;  // channel unit of the view's browser; 0 until the page registers it

 private:
  IMPLEMENT_REFCOUNTING(WebItem);
};
