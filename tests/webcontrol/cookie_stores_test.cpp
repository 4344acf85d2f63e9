// The cookie-store cache in process: one store per folder text.
#include <gtest/gtest.h>

#include <string>

#include "ipc/wire/name_hash.h"
#include "webcontrol/cookies_manage.h"
#include "webcontrol/request_context_handler.h"
#include "yrq_test.h"

namespace {

// Stores are compared by object address, and the engine's call log tells how many were really
// created. The cookieManagers cache is shared by all tests in the process, so each test uses
// folder names of its own, and counts are taken as differences.
size_t managersMade() { return YrqTestCallsNamed("CefCookieManager::CreateManager").size(); }

TEST(CookieStores, OneStorePerFolderTextMadeOnFirstUse) {
  const size_t before = managersMade();
  CefRefPtr<CefCookieManager> first = cookieManagers.getCookieManager(L"wc_store_same");
  CefRefPtr<CefCookieManager> again = cookieManagers.getCookieManager(L"wc_store_same");
  // Letter case makes another folder.
  CefRefPtr<CefCookieManager> upper = cookieManagers.getCookieManager(L"WC_STORE_SAME");
  ASSERT_TRUE(first && upper);
  EXPECT_EQ(first.get(), again.get());
  EXPECT_NE(first.get(), upper.get());
  // Three requests, two creations: the repeated folder is served from the cache, the upper-case
  // one is not.
  EXPECT_EQ(managersMade(), before + 2);
  // Made without persisting session cookies.
  EXPECT_EQ(YrqTestCallsNamed("CefCookieManager::CreateManager").back().args, "WC_STORE_SAME,0");
}

TEST(CookieStores, FoldersWhoseHashesCollideKeepStoresOfTheirOwn) {
  const std::wstring a = L"jar34279", b = L"jar34445";
  // If the hash function changes, these texts may no longer collide and the checks below would
  // prove nothing, so the test stops here.
  ASSERT_EQ(zolv::nameHash(a), zolv::nameHash(b)) << "the two texts must share a hash";
  CefRefPtr<CefCookieManager> ma = cookieManagers.getCookieManager(a.c_str());
  CefRefPtr<CefCookieManager> mb = cookieManagers.getCookieManager(b.c_str());
  ASSERT_TRUE(ma && mb);
  EXPECT_NE(ma.get(), mb.get());
  // Asked again once both stores exist, so the lookup has to tell two entries with one hash apart.
  EXPECT_EQ(cookieManagers.getCookieManager(a.c_str()).get(), ma.get());
  EXPECT_EQ(cookieManagers.getCookieManager(b.c_str()).get(), mb.get());
}

TEST(CookieStores, ContextHandlerAnswersWithItsFolderStore) {
  CefRefPtr<RequestContextHandler> handler(new RequestContextHandler(L"wc_store_ctx"));
  EXPECT_EQ(handler->GetCookieManager().get(), cookieManagers.getCookieManager(L"wc_store_ctx").get());
}

}  // namespace
