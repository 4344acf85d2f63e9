// Resource handlers and custom schemes.
#pragma once

#include "yrq_request.h"

class CefBrowser;
class CefFrame;

// Serves one request. The engine calls it on the IO thread: ProcessRequest, then
// (after the callback's Continue) GetResponseHeaders, then ReadResponse until it
// answers false or the length is served; Cancel when the request is dropped.
class CefResourceHandler : public CefBase {
 public:
  // true: the handler will call callback->Continue() when headers are ready (or
  // Cancel()); false: the request is cancelled.
  virtual bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) = 0;
  // response_length: -1 when unknown. A non-empty redirectUrl redirects.
  virtual void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length, CefString& redirectUrl) = 0;
  // true with bytes_read > 0: data; true with bytes_read 0: call callback->Continue()
  // when more data is there; false: complete.
  virtual bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefCallback> callback) = 0;
  virtual bool CanGetCookie(const CefCookie& cookie) { return true; }
  virtual bool CanSetCookie(const CefCookie& cookie) { return true; }
  virtual void Cancel() = 0;
};

class CefSchemeHandlerFactory : public CefBase {
 public:
  // IO thread. browser and frame are empty for requests that come from no browser.
  virtual CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                               const CefString& scheme_name, CefRefPtr<CefRequest> request) = 0;
};

// Given to CefApp::OnRegisterCustomSchemes in every process.
class CefSchemeRegistrar : public CefBase {
 public:
  virtual bool AddCustomScheme(const CefString& scheme_name, bool is_standard, bool is_local,
                               bool is_display_isolated) = 0;
};

// Any thread. An empty domain matches every host; standard schemes only use the
// domain. A null factory removes the registration.
YRQ_EXPORT bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                                CefRefPtr<CefSchemeHandlerFactory> factory);
YRQ_EXPORT bool CefClearSchemeHandlerFactories();
