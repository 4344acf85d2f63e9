// Navigation and resource requests, quotas, plug-ins and page-process ends.
#pragma once

#include "yrq_browser.h"
#include "yrq_scheme.h"

class CefAuthCallback : public CefBase {
 public:
  virtual void Continue(const CefString& username, const CefString& password) = 0;
  virtual void Cancel() = 0;
};

class CefQuotaCallback : public CefBase {
 public:
  virtual void Continue(bool allow) = 0;
  virtual void Cancel() = 0;
};

class CefAllowCertificateErrorCallback : public CefBase {
 public:
  virtual void Continue(bool allow) = 0;
};

class CefWebPluginInfo : public CefBase {
 public:
  virtual CefString GetName() = 0;
  virtual CefString GetPath() = 0;
  virtual CefString GetVersion() = 0;
  virtual CefString GetDescription() = 0;
};

class CefRequestHandler : public CefBase {
 public:
  typedef cef_termination_status_t TerminationStatus;

  // UI thread. true cancels the navigation; the page stays where it was.
  virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                              bool is_redirect) {
    return false;
  }
  // IO thread. true cancels the request. The request may be changed.
  virtual bool OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefRequest> request) {
    return false;
  }
  // IO thread, before the registered scheme handlers. Empty: go on as usual.
  virtual CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                           CefRefPtr<CefRequest> request) {
    return nullptr;
  }
  // IO thread; new_url may be changed.
  virtual void OnResourceRedirect(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& old_url,
                                  CefString& new_url) {}
  // IO thread. true: the client answers through the callback.
  virtual bool GetAuthCredentials(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, bool isProxy,
                                  const CefString& host, int port, const CefString& realm, const CefString& scheme,
                                  CefRefPtr<CefAuthCallback> callback) {
    return false;
  }
  // IO thread. true: the client answers through the callback; false: denied.
  virtual bool OnQuotaRequest(CefRefPtr<CefBrowser> browser, const CefString& origin_url, int64 new_size,
                              CefRefPtr<CefQuotaCallback> callback) {
    return false;
  }
  // UI thread: an address of a scheme nobody serves. Set allow_os_execution to let
  // the system open it.
  virtual void OnProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url, bool& allow_os_execution) {}
  // UI thread. false cancels the request with the certificate error.
  virtual bool OnCertificateError(cef_errorcode_t cert_error, const CefString& request_url,
                                  CefRefPtr<CefAllowCertificateErrorCallback> callback) {
    return false;
  }
  // File thread. true blocks the plug-in.
  virtual bool OnBeforePluginLoad(CefRefPtr<CefBrowser> browser, const CefString& url, const CefString& policy_url,
                                  CefRefPtr<CefWebPluginInfo> info) {
    return false;
  }
  virtual void OnPluginCrashed(CefRefPtr<CefBrowser> browser, const CefString& plugin_path) {}
  // UI thread: the browser's page process ended unexpectedly.
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus status) {}
};
