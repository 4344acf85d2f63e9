// Cookie managers and request contexts.
#pragma once

#include "yrq_request.h"

class CefCookieVisitor : public CefBase {
 public:
  // Any thread; set deleteCookie to delete the visited cookie. false stops.
  virtual bool Visit(const CefCookie& cookie, int count, int total, bool& deleteCookie) = 0;
};

class CefCookieManager : public CefBase {
 public:
  YRQ_EXPORT static CefRefPtr<CefCookieManager> GetGlobalManager();
  // path empty: kept in memory only; otherwise kept in that folder.
  YRQ_EXPORT static CefRefPtr<CefCookieManager> CreateManager(const CefString& path, bool persist_session_cookies);

  // Default schemes are "http" and "https"; must be called before the first use.
  virtual void SetSupportedSchemes(const std::vector<CefString>& schemes) = 0;
  virtual bool VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) = 0;
  virtual bool VisitUrlCookies(const CefString& url, bool includeHttpOnly, CefRefPtr<CefCookieVisitor> visitor) = 0;
  virtual bool SetCookie(const CefString& url, const CefCookie& cookie) = 0;
  // Empty url: every cookie; empty name: every cookie of the url.
  virtual bool DeleteCookies(const CefString& url, const CefString& cookie_name) = 0;
  virtual bool SetStoragePath(const CefString& path, bool persist_session_cookies) = 0;
  virtual bool FlushStore(CefRefPtr<CefCompletionCallback> callback) = 0;
};

class CefRequestContextHandler : public CefBase {
 public:
  // IO thread. Empty: the global manager.
  virtual CefRefPtr<CefCookieManager> GetCookieManager() { return nullptr; }
};

class CefRequestContext : public CefBase {
 public:
  YRQ_EXPORT static CefRefPtr<CefRequestContext> GetGlobalContext();
  YRQ_EXPORT static CefRefPtr<CefRequestContext> CreateContext(CefRefPtr<CefRequestContextHandler> handler);

  virtual bool IsSame(CefRefPtr<CefRequestContext> other) = 0;
  virtual bool IsGlobal() = 0;
  virtual CefRefPtr<CefRequestContextHandler> GetHandler() = 0;
};
