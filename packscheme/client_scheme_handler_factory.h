#pragma once
// Makes the handler of every "xpack" request. Engine IO thread; no state.
#include "yrq_scheme.h"

namespace scheme_test {

class ClientSchemeHandlerFactory : public CefSchemeHandlerFactory {
 public:
  // A new ClientSchemeHandler whatever the arguments.
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                       const CefString& scheme_name, CefRefPtr<CefRequest> request) override;

 private:
  IMPLEMENT_REFCOUNTING(ClientSchemeHandlerFactory);
};

}  // namespace scheme_test
