// What the page process keeps per browser (the document-complete flag, child frame
// records and frame-load watches) goes when that browser is destroyed, and only that
// browser's. Single-process mode: the page side runs in this program, read on its
// renderer thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "app/client_app.h"
#include "handlers/doc_complete.h"
#include "pagebridge/frame_load_watches.h"
#include "pagebridge/frame_records.h"
#include "pagebridge/make_render_delegates.h"
#include "tests/support/page_fixture.h"
#include "yrq_engine.h"
#include "yrq_task.h"

namespace {

const char kPage[] = "<html><body><iframe name='kid' src='records_kid.html'></iframe></body></html>";
const char kKidPage[] = "<html><body>kid</body></html>";
const uint32_t kWatchedName = 7;

class RecordsClient : public CefClient, public CefLifeSpanHandler, public CefLoadHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override { browser = b; }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { closed = true; }
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int) override { loads += 1; }

  CefRefPtr<CefBrowser> browser;
  int loads = 0;  // main frame and child
  bool closed = false;
  IMPLEMENT_REFCOUNTING(RecordsClient);
};

CefRefPtr<RecordsClient> open(const std::string& url) {
  CefRefPtr<RecordsClient> c(new RecordsClient);
  CefWindowInfo info;
  info.SetAsWindowless(nullptr, false);
  EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, c.get(), url, CefBrowserSettings(), nullptr));
  EXPECT_TRUE(tessark_test::pumpUntil([&] { return c->loads >= 2; })) << "the page and its frame did not load";
  return c;
}

// Runs on the renderer thread, where the records live, and waits for it.
bool onRenderer(const std::function<bool()>& read) {
  std::atomic<bool> done{false};
  bool result = false;
  CefPostTask(TID_RENDERER, CefCreateClosureTask([&] {
                result = read();
                done = true;
              }));
  EXPECT_TRUE(tessark_test::pumpUntil([&] { return done.load(); }, 5000));
  return result;
}

// Whether the process keeps each of the three for the browser: "flag,record,watch".
std::string kept(int32_t id) {
  std::string out;
  onRenderer([&] {
    bool record = false;
    for (const FrameRecord& r : frameRecords) record = record || (r.browserId == id && r.name == "kid");
    out = std::string(docComplete.isComplete(id) ? "1" : "0") + "," + (record ? "1" : "0") + "," +
          (frameLoadWatches.matchWatch(id, "", kWatchedName) ? "1" : "0");
    return true;
  });
  return out;
}

}  // namespace

TEST(PageProcessRecords, GoWithTheirBrowser) {
  // Both browsers (the engine counts ids from 1) register as views: the page side keeps
  // its records for view pages.
  static tessark_test::FakeBrowsers views;
  views.track(1);
  views.track(2);
  zolv::setViewLookup(&views);
  CefRefPtr<ClientApp> app(new ClientApp(&makePageDelegates));
  CefSettings s;
  s.windowless_rendering_enabled = 1;
  s.single_process = 1;
  ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), s, app.get(), nullptr));
  const std::wstring folder = tessark_test::tempFolder(L"tessark_records_");
  tessark_test::writePage(folder, L"records_kid.html", kKidPage);
  const std::string url = tessark_test::fileUrl(tessark_test::writePage(folder, L"records.html", kPage));
  CefRefPtr<RecordsClient> a = open(url), b = open(url);
  ASSERT_TRUE(a->browser && b->browser);
  const int32_t ida = a->browser->GetIdentifier(), idb = b->browser->GetIdentifier();
  onRenderer([&] {
    return frameLoadWatches.addWatch(ida, "", kWatchedName) && frameLoadWatches.addWatch(idb, "", kWatchedName);
  });
  ASSERT_EQ("1,1,1", kept(ida));
  ASSERT_EQ("1,1,1", kept(idb));

  a->browser->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(tessark_test::pumpUntil([&] { return a->closed; }, 5000));
  // The page side hears of the end after the host: wait for it there.
  tessark_test::pumpUntil([&] { return kept(ida) != "1,1,1"; }, 5000);
  EXPECT_EQ("0,0,0", kept(ida));
  EXPECT_EQ("1,1,1", kept(idb));

  b->browser->GetHost()->CloseBrowser(true);
  EXPECT_TRUE(tessark_test::pumpUntil([&] { return b->closed; }, 5000));
  CefShutdown();
  zolv::setViewLookup(nullptr);
}
