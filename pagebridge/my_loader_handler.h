#pragma once
// The page process's load handler: keeps the main frame's document-complete flag and
// turns the load events of watched child frames into _onFrameStateChanged calls. Acts
// for the pages of off-screen web views only (registration answer 1). Renderer thread.
#include "yrq_load_handler.h"

class MyLoaderHandler : public CefLoadHandler {
 public:
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack, bool canGoForward) override {
  }
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                   const CefString& errorText, const CefString& failedUrl) override;
  void OnDocumentComplete(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int state) override;

 private:
  IMPLEMENT_REFCOUNTING(MyLoaderHandler);
};
