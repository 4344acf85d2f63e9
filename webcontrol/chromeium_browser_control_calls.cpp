// A control's calls into its page, through its client. UI thread.
#include "webcontrol/chromeium_browser_control.h"

bool ChromeiumBrowserControl::asyncInvokedJSMethod(const char* module, const char* method, const char* params,
                                                   const char* frameName, bool flag) {
  // A handler alone is not enough: it exists from attach on, while its browser arrives later and
  // may close first. Without a browser the answer is false and the client is not called.
  return handler && browser() && handler->asyncInvokedJSMethod(module, method, params, frameName, flag);
}

void ChromeiumBrowserControl::adjustRenderSpeed(const double& factor) {
  if (handler && browser()) handler->AdjustRenderSpeed(factor);
}

void ChromeiumBrowserControl::sendMouseClickEvent(const UINT& message, const DWORD& a, const DWORD& b) {
  if (handler && browser()) handler->SendMouseClickEvent(message, a, b);
}
