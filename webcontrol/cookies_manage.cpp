#include "webcontrol/cookies_manage.h"

#include "ipc/wire/name_hash.h"

CookiesManage cookieManagers;

CookiesManage::~CookiesManage() = default;

CefRefPtr<CefCookieManager> CookiesManage::getCookieManager(const wchar_t* folder) {
  const std::wstring text = folder ? folder : L"";
  const uint32_t key = zolv::nameHash(text);
  std::lock_guard<std::mutex> g(lock_);
  Bucket& bucket = managers_[key];
  for (auto& entry : bucket)
    if (entry.first == text) return entry.second;
  CefRefPtr<CefCookieManager> manager = CefCookieManager::CreateManager(CefString(text), false);
  bucket.emplace_back(text, manager);
  return manager;
}
