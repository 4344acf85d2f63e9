#pragma once
// The cookie stores of the cookie folders given to web controls: one per folder text,
// made on first use and kept until unload. The engine asks on its IO thread; the lock
// only orders that against the unload.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "yrq_cookie.h"

class CookiesManage {
 public:
  virtual ~CookiesManage();

  // The store of the folder, made without persisting session cookies; empty when the
  // engine could not make one (the folder then keeps answering empty).
  CefRefPtr<CefCookieManager> getCookieManager(const wchar_t* folder);

 private:
  // Keyed by the folder's name hash; folders whose hashes collide each keep their own
  // store inside the bucket.
  typedef std::vector<std::pair<std::wstring, CefRefPtr<CefCookieManager>>> Bucket;
  std::mutex lock_;
  std::map<uint32_t, Bucket> managers_;
};

extern CookiesManage cookieManagers;
