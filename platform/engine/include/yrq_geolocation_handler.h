// Geolocation permission requests (UI thread).
#pragma once

#include "yrq_browser.h"

class CefGeolocationCallback : public CefBase {
 public:
  virtual void Continue(bool allow) = 0;
};

class CefGeolocationHandler : public CefBase {
 public:
  // true: the client answers through the callback; false: denied.
  virtual bool OnRequestGeolocationPermission(CefRefPtr<CefBrowser> browser, const CefString& requesting_url,
                                              int request_id, CefRefPtr<CefGeolocationCallback> callback) {
    return false;
  }
  virtual void OnCancelGeolocationPermission(CefRefPtr<CefBrowser> browser, const CefString& requesting_url,
                                             int request_id) {}
};
