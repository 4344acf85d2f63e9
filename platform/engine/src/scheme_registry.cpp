// Registered scheme handler factories and the custom-scheme registrar.
#include "scheme_registry.h"

#include <mutex>

#include "engine.h"
#include "yrq_test.h"

namespace yrq {

namespace {

// Keeps the table of scheme handler factories, keyed by scheme and domain, and records custom
// schemes in the engine's state. Public calls lower-case the names before storing them; the
// lookups compare exactly, so they must be given lower-case names. Whether a scheme is standard,
// built in or declared so by the app, decides if a factory's domain counts during lookup.
struct Entry {
  std::string scheme;
  std::string domain;  // empty: every host
  CefRefPtr<CefSchemeHandlerFactory> factory;
};

// Guards g_entries. It is not recursive, so code holding it must not call back into a function
// here that takes it.
std::mutex g_lock;
std::vector<Entry> g_entries;

class Registrar : public CefSchemeRegistrar {
 public:
  bool AddCustomScheme(const CefString& name, bool standard, bool local, bool isolated) override {
    std::string n = lower(narrow(name));
    logCall("CefSchemeRegistrar::AddCustomScheme",
            n + "," + (standard ? "1" : "0") + "," + (local ? "1" : "0") + "," + (isolated ? "1" : "0"));
    if (n.empty()) return false;
    std::lock_guard<std::recursive_mutex> g(engine().lock);
    for (auto& s : engine().custom_schemes)
      if (s.name == n) return false;
    CustomScheme s;
    s.name = n;
    s.standard = standard;
    s.local = local;
    s.display_isolated = isolated;
    engine().custom_schemes.push_back(s);
    return true;
  }
  IMPLEMENT_REFCOUNTING(Registrar);
};

}  // namespace

void registerCustomSchemes(CefRefPtr<CefApp> app) {
  if (!app) return;
  CefRefPtr<CefSchemeRegistrar> r = new Registrar;
  app->OnRegisterCustomSchemes(r);
}

bool isStandardScheme(const std::string& scheme) {
  // Checked before the custom list, so an app that registers "http" as non-standard doesn't change
  // the answer.
  static const char* kBuiltIn[] = {"http", "https", "file", "ftp", "ws", "wss"};
  for (auto* s : kBuiltIn)
    if (scheme == s) return true;
  std::lock_guard<std::recursive_mutex> g(engine().lock);
  for (auto& s : engine().custom_schemes)
    if (s.name == scheme) return s.standard;
  return false;
}

CefRefPtr<CefSchemeHandlerFactory> findSchemeFactory(const std::string& scheme, const std::string& host) {
  std::lock_guard<std::mutex> g(g_lock);
  // Takes the engine lock while g_lock is held, so the order is g_lock first, then the engine
  // lock.
  bool standard = isStandardScheme(scheme);
  // The fallback is only remembered, because a domain match may come later in the table. With
  // entries for "app" with no domain and "app" with "one", host "one" gets the second and host
  // "two" the first; if "app" isn't standard, both get the first.
  CefRefPtr<CefSchemeHandlerFactory> any;
  for (auto& e : g_entries) {
    if (e.scheme != scheme) continue;
    if (e.domain.empty())
      any = e.factory;
    else if (standard && e.domain == host)
      return e.factory;
  }
  return any;
}

bool hasSchemeFactory(const std::string& scheme) {
  std::lock_guard<std::mutex> g(g_lock);
  for (auto& e : g_entries)
    if (e.scheme == scheme) return true;
  return false;
}

void clearSchemeFactories() {
  // Declared before the guard so that it is destroyed after the unlock. Factories released here
  // may run client destructors, which could otherwise call back in and block on g_lock.
  std::vector<Entry> drop;
  std::lock_guard<std::mutex> g(g_lock);
  drop.swap(g_entries);
}

}  // namespace yrq

bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory) {
  std::string scheme = yrq::lower(yrq::narrow(scheme_name));
  std::string domain = yrq::lower(yrq::narrow(domain_name));
  yrq::logCall("CefRegisterSchemeHandlerFactory", scheme + "," + domain + "," + (factory ? "factory" : "null"));
  if (scheme.empty()) return false;
  std::lock_guard<std::mutex> g(yrq::g_lock);
  // Each scheme and domain pair has at most one entry: registering it again swaps the factory in
  // place, and a null factory removes it.
  for (auto it = yrq::g_entries.begin(); it != yrq::g_entries.end(); ++it) {
    if (it->scheme == scheme && it->domain == domain) {
      if (factory)
        it->factory = factory;
      else
        yrq::g_entries.erase(it);
      return true;
    }
  }
  // A null factory with no entry to remove changes nothing and reports false.
  if (!factory) return false;
  yrq::g_entries.push_back(yrq::Entry{scheme, domain, factory});
  return true;
}

bool CefClearSchemeHandlerFactories() {
  yrq::logCall("CefClearSchemeHandlerFactories");
  yrq::clearSchemeFactories();
  return true;
}

std::vector<std::string> YrqTestRegisteredSchemes() {
  std::lock_guard<std::mutex> g(yrq::g_lock);
  std::vector<std::string> out;
  for (auto& e : yrq::g_entries) out.push_back(e.domain.empty() ? e.scheme : e.scheme + "://" + e.domain);
  return out;
}
