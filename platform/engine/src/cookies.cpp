// Cookie managers and request contexts. A manager with a folder keeps its cookies
// in memory and writes them to the folder's cookie file on every change, so a later
// run on the same folder starts with them (session cookies only when asked to).
#include <mutex>

#include "cookie_store.h"
#include "internal.h"
#include "yrq_cookie.h"

using yrq::cookieExpired;
using yrq::loadCookieFile;
using yrq::saveCookieFile;

namespace {

class CookieManagerImpl : public CefCookieManager {
 public:
  CookieManagerImpl(const CefString& path, bool persist) : path_(path), persist_(persist) {
    schemes_ = {"http", "https"};
    // The result is ignored: a missing or rejected file simply means starting with no cookies.
    if (!path_.empty()) loadCookieFile(path_.ToWString(), &cookies_);
  }

  void SetSupportedSchemes(const std::vector<CefString>& schemes) override {
    std::string list;
    for (auto& s : schemes) list += (list.empty() ? "" : ",") + yrq::narrow(s);
    yrq::logCall("CefCookieManager::SetSupportedSchemes", list);
    std::lock_guard<std::mutex> g(lock_);
    schemes_ = schemes;
  }
  bool VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) override { return visit(visitor, CefString(), true); }
  bool VisitUrlCookies(const CefString& url, bool includeHttpOnly, CefRefPtr<CefCookieVisitor> visitor) override {
    return visit(visitor, url, includeHttpOnly);
  }
  bool SetCookie(const CefString& url, const CefCookie& cookie) override {
    CefURLParts parts;
    if (!CefParseURL(url, parts) || !supported(parts.scheme) || cookie.name.empty()) return false;
    CefCookie c = cookie;
    if (c.domain.empty()) c.domain = parts.host;
    if (c.path.empty()) c.path = "/";
    // A cookie belongs to the address's host or a domain above it, never another site.
    if (!matches(yrq::lower(yrq::narrow(parts.host)), c)) return false;
    std::lock_guard<std::mutex> g(lock_);
    bool found = false;
    for (auto it = cookies_.begin(); it != cookies_.end(); ++it)
      if (it->name == c.name && it->domain == c.domain && it->path == c.path) {
        found = true;
        if (cookieExpired(c))
          cookies_.erase(it);  // an expired cookie set removes the old one
        else
          *it = c;
        break;
      }
    if (!found && !cookieExpired(c)) cookies_.push_back(c);
    save();
    return true;
  }
  bool DeleteCookies(const CefString& url, const CefString& name) override {
    yrq::logCall("CefCookieManager::DeleteCookies", yrq::narrow(url) + "," + yrq::narrow(name));
    std::string host;
    if (!url.empty()) {
      CefURLParts parts;
      if (!CefParseURL(url, parts)) return false;
      host = yrq::lower(yrq::narrow(parts.host));
    }
    std::lock_guard<std::mutex> g(lock_);
    for (auto it = cookies_.begin(); it != cookies_.end();) {
      bool match = (host.empty() || matches(host, *it)) && (name.empty() || it->name == name);
      it = match ? cookies_.erase(it) : it + 1;
    }
    save();
    return true;
  }
  // The cookies of the new folder replace those in memory (none for an empty path).
  bool SetStoragePath(const CefString& path, bool persist) override {
    yrq::logCall("CefCookieManager::SetStoragePath", yrq::narrow(path) + "," + (persist ? "1" : "0"));
    std::lock_guard<std::mutex> g(lock_);
    path_ = path;
    persist_ = persist;
    cookies_.clear();
    if (!path_.empty()) loadCookieFile(path_.ToWString(), &cookies_);
    return true;
  }
  bool FlushStore(CefRefPtr<CefCompletionCallback> callback) override {
    {
      std::lock_guard<std::mutex> g(lock_);
      save();
    }
    if (callback) yrq::postTo(TID_IO, [callback] { callback->OnComplete(); });
    return true;
  }

 private:
  // lock_ held. Written at once: the engine's threads end at shut-down without
  // running what is still queued.
  void save() {
    // Without a folder the manager lives in memory only, as the global one does until it is given
    // a storage path.
    if (path_.empty()) return;
    if (!saveCookieFile(path_.ToWString(), cookies_, persist_))
      yrq::logCall("cookie file not written", yrq::narrow(path_));
  }
  bool supported(const CefString& scheme) {
    std::string s = yrq::lower(yrq::narrow(scheme));
    std::lock_guard<std::mutex> g(lock_);
    for (auto& x : schemes_)
      if (yrq::lower(yrq::narrow(x)) == s) return true;
    return false;
  }
  // Matches whole path segments: a cookie for "/a" fits "/a" and "/a/b" but not "/ab". One for
  // "/a/" fits "/a/b" because its own last character is the slash. An empty address path counts as
  // "/".
  static bool pathMatches(const std::string& urlPath, const CefCookie& c) {
    std::string p = yrq::narrow(c.path);
    if (p.empty() || p == "/") return true;
    std::string u = urlPath.empty() ? "/" : urlPath;
    return u.compare(0, p.size(), p) == 0 && (u.size() == p.size() || p.back() == '/' || u[p.size()] == '/');
  }
  // The host must equal the domain or end in it right after a dot. For the domain "site.test", the
  // host "a.site.test" matches, while "mysite.test" does not because the character before the
  // suffix is y. A leading dot in the cookie's domain is ignored. host must already be in lower
  // case.
  static bool matches(const std::string& host, const CefCookie& c) {
    std::string d = yrq::lower(yrq::narrow(c.domain));
    if (!d.empty() && d[0] == '.') d = d.substr(1);
    return host == d || (host.size() > d.size() && host.compare(host.size() - d.size(), d.size(), d) == 0 &&
                         host[host.size() - d.size() - 1] == '.');
  }
  // Copies the matching cookies under the lock and hands them to the visitor later on the IO
  // thread. Returning true means only that the request was accepted: with no match, or an
  // unsupported scheme, the visitor is never called.
  bool visit(CefRefPtr<CefCookieVisitor> visitor, const CefString& url, bool httpOnly) {
    if (!visitor) return false;
    std::string host, path;
    // Stays true without a url, so visiting all cookies includes the secure ones; with a url, only
    // https may see them.
    bool secure = true;
    if (!url.empty()) {
      CefURLParts parts;
      if (!CefParseURL(url, parts)) return false;
      if (!supported(parts.scheme)) return true;  // no cookies for it
      host = yrq::lower(yrq::narrow(parts.host));
      path = yrq::narrow(parts.path);
      secure = yrq::lower(yrq::narrow(parts.scheme)) == "https";
    }
    std::vector<CefCookie> all;
    {
      std::lock_guard<std::mutex> g(lock_);
      for (auto& c : cookies_)
        if ((host.empty() || (matches(host, c) && pathMatches(path, c))) && (httpOnly || !c.httponly) &&
            (secure || !c.secure) && !cookieExpired(c))
          all.push_back(c);
    }
    // This reference keeps the manager alive until the posted task has run, even if the caller
    // drops its own.
    CefRefPtr<CefCookieManager> self(this);
    yrq::postTo(TID_IO, [self, visitor, all] {
      std::vector<CefString> drop;
      for (size_t i = 0; i < all.size(); ++i) {
        bool del = false;
        // Index and total come from the copy, so they stay consistent even if the manager's
        // cookies change during the visit.
        bool go = visitor->Visit(all[i], static_cast<int>(i), static_cast<int>(all.size()), del);
        if (del) self->DeleteCookies(CefString(), all[i].name);
        if (!go) break;
      }
    });
    return true;
  }

  std::mutex lock_;
  CefString path_;
  bool persist_;
  std::vector<CefString> schemes_;
  std::vector<CefCookie> cookies_;
  IMPLEMENT_REFCOUNTING(CookieManagerImpl);
};

class RequestContextImpl : public CefRequestContext {
 public:
  explicit RequestContextImpl(CefRefPtr<CefRequestContextHandler> h) : handler_(h) {}
  // Compares object identity: two contexts made with the same handler are still different.
  bool IsSame(CefRefPtr<CefRequestContext> other) override { return other.get() == this; }
  bool IsGlobal() override { return !handler_; }
  CefRefPtr<CefRequestContextHandler> GetHandler() override { return handler_; }

 private:
  CefRefPtr<CefRequestContextHandler> handler_;
  IMPLEMENT_REFCOUNTING(RequestContextImpl);
};

// Guards the first use of both globals below, so threads asking at the same time get the same
// object.
std::mutex g_lock;
CefRefPtr<CefCookieManager> g_global_manager;
CefRefPtr<CefRequestContext> g_global_context;

}  // namespace

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager() {
  std::lock_guard<std::mutex> g(g_lock);
  if (!g_global_manager) g_global_manager = new CookieManagerImpl(CefString(), false);
  return g_global_manager;
}

CefRefPtr<CefCookieManager> CefCookieManager::CreateManager(const CefString& path, bool persist) {
  yrq::logCall("CefCookieManager::CreateManager", yrq::narrow(path) + "," + (persist ? "1" : "0"));
  // Each call makes a separate manager. Two on the same folder do not share their lists, and each
  // write replaces the file with the writer's own cookies.
  return new CookieManagerImpl(path, persist);
}

CefRefPtr<CefRequestContext> CefRequestContext::GetGlobalContext() {
  std::lock_guard<std::mutex> g(g_lock);
  if (!g_global_context) g_global_context = new RequestContextImpl(nullptr);
  return g_global_context;
}

CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(CefRefPtr<CefRequestContextHandler> handler) {
  yrq::logCall("CefRequestContext::CreateContext", handler ? "handler" : "null");
  return new RequestContextImpl(handler);
}
