// One page process, two browsers (single-process mode: the page side runs in this
// program): the focus flag belongs to the process, so the second browser's editable
// focus sends nothing after the first browser's.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/client_app.h"
#include "tests/support/page_fixture.h"
#include "yrq_engine.h"
#include "pagebridge/make_render_delegates.h"

namespace {

const char kPage[] =
    "<html><body style='margin:0'>"
    "<input style='position:absolute;left:0;top:0;width:100px;height:20px'>"
    "<button style='position:absolute;left:0;top:40px;width:100px;height:20px'>b</button>"
    "</body></html>";
// Points inside the two elements of kPage: the input covers y 0 to 20 and the button y 40 to 60,
// both x 0 to 100. Moving an element means moving its point.
const int kField[] = {10, 10}, kButton[] = {10, 50};

// Client of one windowless browser. It gathers the focus messages of its own browser, so the test
// can tell which of the two sent what.
class FocusClient : public CefClient, public CefLifeSpanHandler, public CefLoadHandler, public CefRenderHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage> m) override {
    // Returning false leaves other messages unhandled. For this one, the first argument says
    // whether the newly focused node is editable.
    if (m->GetName() != "ClientRenderer.FocusedNodeChanged") return false;
    messages.push_back(m->GetArgumentList()->GetBool(0));
    return true;
  }
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override { browser = b; }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { closed = true; }
  // Stays true once the main frame has loaded; a subframe that finishes does not count.
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int) override { loaded = loaded || frame->IsMain(); }
  // A windowless browser has no window to measure, so its size comes from here. It must be large
  // enough to contain both click points.
  bool GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) override {
    rect = CefRect(0, 0, 200, 100);
    return true;
  }
  void OnPaint(CefRefPtr<CefBrowser>, PaintElementType, const RectList&, const void*, int, int) override {}

  // A click is a press followed by a release at the same point, which is what the false and true
  // arguments mean.
  void click(const int* at) {
    CefMouseEvent e;
    e.x = at[0];
    e.y = at[1];
    e.modifiers = 0;
    browser->GetHost()->SendMouseClickEvent(e, MBT_LEFT, false, 1);
    browser->GetHost()->SendMouseClickEvent(e, MBT_LEFT, true, 1);
  }

  CefRefPtr<CefBrowser> browser;
  std::vector<bool> messages;
  bool loaded = false, closed = false;
  IMPLEMENT_REFCOUNTING(FocusClient);
};

// Creation is asynchronous, so this pumps messages until the page has loaded. Clicks and the
// browser member can be used after that.
CefRefPtr<FocusClient> open(const std::string& url) {
  CefRefPtr<FocusClient> c(new FocusClient);
  CefWindowInfo info;
  info.SetAsWindowless(nullptr, false);
  EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, c.get(), url, CefBrowserSettings(), nullptr));
  EXPECT_TRUE(tessark_test::pumpUntil([&] { return c->loaded; })) << "the page did not load";
  return c;
}

}  // namespace

TEST(ClientRenderer, BrowsersOfOneProcessShareTheFocusFlag) {
  CefRefPtr<ClientApp> app(new ClientApp(&makePageDelegates));
  CefSettings s;
  s.windowless_rendering_enabled = 1;
  // Puts both browsers' page side into this one process, which is what makes them share the flag.
  s.single_process = 1;
  ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), s, app.get(), nullptr));
  const std::wstring folder = tessark_test::tempFolder(L"tessark_shared_focus_");
  const std::string url = tessark_test::fileUrl(tessark_test::writePage(folder, L"focus.html", kPage));
  CefRefPtr<FocusClient> a = open(url), b = open(url);
  ASSERT_TRUE(a->loaded && b->loaded);

  a->click(kField);
  EXPECT_TRUE(tessark_test::pumpUntil([&] { return a->messages.size() == 1; }, 5000));
  b->click(kField);   // editable again, but the process's flag says so already: nothing
  b->click(kButton);  // leaves editable: false, for B
  // Had the first click on B sent something, B's first message would be true and the comparison
  // with {false} below would fail.
  EXPECT_TRUE(tessark_test::pumpUntil([&] { return b->messages.size() == 1; }, 5000));
  EXPECT_EQ(std::vector<bool>{true}, a->messages);
  EXPECT_EQ(std::vector<bool>{false}, b->messages);

  for (auto c : {a, b}) c->browser->GetHost()->CloseBrowser(true);
  // Closing is asynchronous too, and CEF must not be shut down while a browser is still open.
  EXPECT_TRUE(tessark_test::pumpUntil([&] { return a->closed && b->closed; }, 5000));
  CefShutdown();
}
