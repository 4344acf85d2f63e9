// A control's calls into its page, through its client. UI thread.
#include "webcontrol/chromeium_browser_control.h"

bool ChromeiumBrowserControl::asyncInvokedJSMethod(const char* module, const char* method, const char* params,
                                                   const char* frameName, bool flag) {
  return handler_ && browser() && handler_->asyncInvokedJSMethod(module, method, params, frameName, flag);
}

void ChromeiumBrowserControl::adjustRenderSpeed(const double& factor) {
  if (handler_ && browser()) handler_->AdjustRenderSpeed(factor);
}

void ChromeiumBrowserControl::sendMouseClickEvent(const UINT& message, const DWORD& a, const DWORD& b) {
  if (handler_ && browser()) handler_->SendMouseClickEvent(message, a, b);
}
