/*
 * Gives each request a fresh ClientSchemeHandler, because the handler keeps the bytes and the read
 * position of a single response in its own fields.
 */
#include "packscheme/client_scheme_handler_factory.h"

#include "packscheme/client_scheme_handler.h"

namespace scheme_test {

CefRefPtr<CefResourceHandler> ClientSchemeHandlerFactory::Create(CefRefPtr<CefBrowser> browser,
                                                                 CefRefPtr<CefFrame> frame,
                                                                 const CefString& scheme_name,
                                                                 CefRefPtr<CefRequest> request) {
  return new ClientSchemeHandler;
}

}  // namespace scheme_test
