#pragma once
// The request-context handler of a web control with a cookie folder of its own: the
// engine asks it (IO thread) for the cookie store of the control's browser.
#include <string>

#include "yrq_cookie.h"

class RequestContextHandler : public CefRequestContextHandler {
 public:
  explicit RequestContextHandler(const wchar_t* folder) : folder(folder ? folder : L"") {}

  // IO thread: the folder's store from cookieManagers.
  CefRefPtr<CefCookieManager> GetCookieManager() override;

  const std::wstring folder;

 private:
  IMPLEMENT_REFCOUNTING(RequestContextHandler);
};
