// Load events: on the host's UI thread for the client, on the renderer thread for
// the page side's load handler.
#pragma once

#include "yrq_browser.h"

class CefLoadHandler : public CefBase {
 public:
  typedef cef_errorcode_t ErrorCode;

  virtual void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack, bool canGoForward) {}
  virtual void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {}
  virtual void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) {}
  virtual void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                           const CefString& errorText, const CefString& failedUrl) {}
  // Engine addition: once per frame document, when it is complete (after its
  // scripts ran, before OnLoadEnd). state: 1 for a document that loaded, 0 for one
  // that replaced a failed load.
  virtual void OnDocumentComplete(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int state) {}
};
