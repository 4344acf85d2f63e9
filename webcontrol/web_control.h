#pragma once
// One registered web control: its browser part, the host window's procedure from before
// the library subclassed it, and the channel unit of its browser. UI thread.
#include <windows.h>

#include "webcontrol/chromeium_browser_control.h"

class WebkitControl : public CefBase {
 public:
  WebkitControl() : browserControl(new ChromeiumBrowserControl) {}

  CefRefPtr<ChromeiumBrowserControl> getBrowserControl() { return browserControl; }

  CefRefPtr<ChromeiumBrowserControl> browserControl;
  WNDPROC savedWndProc = nullptr;
  // Written by the host's registration handler when the control's page process
  // registers the browser; 0 until then.
  int unitId = 0;

 private:
  IMPLEMENT_REFCOUNTING(WebkitControl);
};
