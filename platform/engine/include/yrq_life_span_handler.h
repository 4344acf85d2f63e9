// Creation and closing of browsers.
#pragma once

#include "yrq_browser.h"

class CefClient;

class CefLifeSpanHandler : public CefBase {
 public:
  // IO thread. true cancels the popup; otherwise windowInfo, client and settings
  // may be changed for the new browser.
  virtual bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                             const CefString& target_frame_name, const CefPopupFeatures& popupFeatures,
                             CefWindowInfo& windowInfo, CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                             bool* no_javascript_access) {
    return false;
  }
  // UI thread, before the page side hears OnBrowserCreated.
  virtual void OnAfterCreated(CefRefPtr<CefBrowser> browser) {}
  virtual bool RunModal(CefRefPtr<CefBrowser> browser) { return false; }
  // UI thread. false: the engine closes the browser; true: the client closes it
  // itself later (ignored when the close is forced).
  virtual bool DoClose(CefRefPtr<CefBrowser> browser) { return false; }
  // UI thread; last call for this browser.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) {}
};
