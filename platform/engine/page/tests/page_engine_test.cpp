// Pages in the engine, end to end: a test client drives libYRQ (single-process, so the
// page side runs on the engine's renderer thread) and watches both sides' callbacks.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "yrq_app.h"
#include "yrq_browser.h"
#include "yrq_client.h"
#include "yrq_display_handler.h"
#include "yrq_jsdialog_handler.h"
#include "yrq_life_span_handler.h"
#include "yrq_frame.h"
#include "yrq_load_handler.h"
#include "yrq_render_handler.h"
#include "yrq_scheme.h"
#include "yrq_test.h"
#include "yrq_task.h"
#include "yrq_v8.h"
#include "page_test_side.h"
#include "test_client.h"

using namespace pagetest;

namespace {

// Everything both sides saw, as lines; any thread.
class Log {
 public:
  // Callbacks can run away from the test's thread: the popup callback, for one, is expected on the
  // IO thread. Each access to the lines therefore takes the lock.
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> g(lock_);
    lines_.push_back(line);
  }
  // Returns a copy, so a caller can loop over the lines while other threads go on adding to the
  // log.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> g(lock_);
    return lines_;
  }
  // Compares whole lines, not parts: "host:end main" does not match a logged "host:end main 200".
  bool Has(const std::string& line) {
    auto l = Lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  // The log is shared by the tests. A test that waits for a line clears it before opening its
  // browser, or a line left by an earlier test would end the wait at once.
  void Clear() {
    std::lock_guard<std::mutex> g(lock_);
    lines_.clear();
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

// Built on first use, so the log exists no matter which test or callback touches it first.
Log& Events() {
  static Log log;
  return log;
}

// Everything seen so far, for failure messages.
std::string AllEvents() {
  std::string all;
  for (const auto& l : Events().Lines()) all += l + "; ";
  return all;
}

// Pumps the UI thread until pred holds or the bound passes.
bool WaitFor(const std::function<bool()>& pred, DWORD ms = 5000) {
  // The condition is tested before the time limit, so one that already holds returns true without
  // pumping a message.
  DWORD start = GetTickCount();
  while (!pred()) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    if (GetTickCount() - start > ms) return false;
    MSG msg;
    // The queue is emptied before the condition is tested again. Without this, work that reaches
    // the UI thread as window messages would stand still while the test waits.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Sleeps until a message arrives, but 5 ms at most, because the condition may depend on
    // another thread that posts nothing to this queue.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

// Runs fn on the renderer thread and waits for it.
// Single-process only: the page side must live in this process.
bool PageSideHere() {
#ifdef PAGE_TESTS_IN_PAGE_PROCESSES
  return false;
#else
  return true;
#endif
}

// With page processes this returns without running fn, so the checks inside it count only in the
// single-process build. The caller may capture its locals by reference because the call waits for
// the task.
void OnRenderer(std::function<void()> fn) {
  if (!PageSideHere()) return;
  // The task shares ownership of the flag, so writing to it stays valid even if the wait below
  // gives up before the task has run.
  auto done = std::make_shared<bool>(false);
  CefPostTask(TID_RENDERER, CefCreateClosureTask([fn, done] {
                fn();
                *done = true;
              }));
  // A timeout leaves only this function: the failure is recorded and the calling test carries on.
  ASSERT_TRUE(WaitFor([done] { return *done; }));
}

// Empty until the environment's SetUp assigns it through the returned reference. The tests then
// use it to reach the page-side objects.
CefRefPtr<TestApp>& App() {
  static CefRefPtr<TestApp> app;
  return app;
}

class Client : public CefClient,
               public CefRenderHandler,
               public CefDisplayHandler,
               public CefLoadHandler,
               public CefLifeSpanHandler {
 public:
  Client(int w, int h) : width(w), height(h) {}
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> b) override { browser = b; }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage> m) override {
    if (m->GetName() != "page.event") return false;
    Events().Add(m->GetArgumentList()->GetString(0).ToString());
    return true;
  }
  bool GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) override {
    rect = CefRect(0, 0, width, height);
    return true;
  }
  void OnPaint(CefRefPtr<CefBrowser>, PaintElementType, const RectList&, const void* buffer, int w, int h) override {
    std::lock_guard<std::mutex> g(lock);
    pixels.assign(static_cast<const uint32_t*>(buffer), static_cast<const uint32_t*>(buffer) + w * h);
    painted_w = w;
    painted_h = h;
    ++paints;
  }
  void OnCursorChange(CefRefPtr<CefBrowser>, CefCursorHandle, CursorType type, const CefCursorInfo&) override {
    Events().Add("host:cursor " + std::to_string(type));
  }
  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) override {
    Events().Add("host:title " + title.ToString());
  }
  bool OnTooltip(CefRefPtr<CefBrowser>, CefString& text) override {
    Events().Add("host:tooltip " + text.ToString());
    return false;
  }
  bool OnConsoleMessage(CefRefPtr<CefBrowser>, const CefString& message, const CefString&, int) override {
    Events().Add("host:console " + message.ToString());
    return false;
  }
  void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame) override {
    Events().Add("host:start " + Name(frame));
  }
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int status) override {
    Events().Add("host:end " + Name(frame) + " " + std::to_string(status));
  }

  // Before the first paint this returns a marker that none of the tests expects, so a polling
  // condition just keeps waiting. Afterwards the point must lie inside the last painted size; in a
  // view 200 wide, (20, 20) is index 20 * 200 + 20 = 4020.
  uint32_t Pixel(int x, int y) {
    std::lock_guard<std::mutex> g(lock);
    return pixels.empty() ? 0xDEADBEEF : pixels[static_cast<size_t>(y) * painted_w + x];
  }
  int Paints() {
    std::lock_guard<std::mutex> g(lock);
    return paints;
  }

  // Set from the constructor and changed by the resize test; GetViewRect passes them on to the
  // engine.
  int width, height;
  CefRefPtr<CefBrowser> browser;
  // Guards pixels, painted_w, painted_h and paints, which must change together so that a reader
  // does not use a new width with old pixels.
  std::mutex lock;
  std::vector<uint32_t> pixels;
  int painted_w = 0, painted_h = 0, paints = 0;
  IMPLEMENT_REFCOUNTING(Client);
};

// Set once in SetUp and ending in a backslash, so WriteFile can append a bare file name.
std::wstring g_dir;

// Writes a page into the test folder and returns its file address. Writing the same name again
// replaces the earlier page.
std::string WriteFile(const std::wstring& name, const std::string& text) {
  std::wstring path = g_dir + name;
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before its address is returned. Binary mode keeps the line breaks as written.
  std::ofstream(path.c_str(), std::ios::binary) << text;
  std::string url = "file:///";
  for (wchar_t c : path) url += c == L'\\' ? '/' : static_cast<char>(c);
  return url;
}

// Starts the engine once before the first test and shuts it down after the last, so the tests
// share one engine and one App. The test framework owns the object.
class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // The process id in the folder name keeps two runs at the same time from overwriting each
    // other's pages.
    g_dir = std::wstring(tmp) + L"yrq-page-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(g_dir.c_str(), nullptr);
    App() = new TestApp();
    CefMainArgs args(GetModuleHandleW(nullptr));
    CefSettings settings;
#ifdef PAGE_TESTS_IN_PAGE_PROCESSES
    // Each browser gets a page process of its own, started from the page program.
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe);
    // Keeps the path up to and including its last backslash, so C:\b\tests.exe leads to
    // C:\b\page_test_page.exe, next to the test program.
    settings.browser_subprocess_path = path.substr(0, path.rfind(L'\\') + 1) + L"page_test_page.exe";
#else
    // With the page side in this process, OnRenderer can reach its objects directly through App().
    settings.single_process = 1;
#endif
    settings.no_sandbox = 1;
    settings.windowless_rendering_enabled = 1;
    ASSERT_TRUE(CefInitialize(args, settings, App().get(), nullptr));
  }
  void TearDown() override { CefShutdown(); }
};

::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new EngineEnvironment());

// Shared by three tests, which rely on its geometry: the box covers x 10 to 109 and y 10 to 49,
// the field starts at y 60 and the child frame at y 100. The script calls hostAdd, which the page
// does not define, so it runs to the end only if the page side has supplied that function.
// Changing a position or a logged text here means changing the expected values below.
const char kMainPage[] = R"(<html><head><title>start</title></head>
<body style="margin:0">
<div id=box data-nc=caption title="Drag here"
     style="position:absolute;left:10px;top:10px;width:100px;height:40px;background:rgba(0,0,255,0.5);cursor:move">
  <span>Caption</span></div>
<input id=field style="position:absolute;left:0;top:60px">
<iframe name=inner src="child.html" style="position:absolute;left:0;top:100px;width:100px;height:50px"></iframe>
<script>
document.title = 'scripted';
console.log('hello from main ' + hostAdd(2, 3));
document.getElementById('box').addEventListener('click', function (e) {
  console.log('click ' + e.clientX + ',' + e.clientY + ' ' + e.detail);
});
document.getElementById('box').addEventListener('wheel', function (e) { console.log('wheel ' + e.deltaY); });
document.getElementById('field').addEventListener('input', function (e) { console.log('typed ' + e.target.value); });
function invokeMethod(a, b, c, d) { return [a, b, c, d].join('|'); }
</script></body></html>)";

// Returns once the browser exists, which can be before the page has loaded, so callers still wait
// for a log line or a paint. A failed expectation is recorded but the client is returned all the
// same, possibly without a browser.
CefRefPtr<Client> Open(const std::string& url, bool transparent, int w = 200, int h = 200) {
  CefRefPtr<Client> client = new Client(w, h);
  CefWindowInfo info;
  info.SetAsWindowless(nullptr, transparent);
  CefBrowserSettings settings;
  EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, client.get(), url, settings, nullptr));
  EXPECT_TRUE(WaitFor([&] { return client->browser.get() != nullptr; }));
  return client;
}

// The check covers a client whose browser was not created. The condition that stays false makes
// the wait a plain 100 ms of message pumping, which gives the close time to proceed on this
// thread.
void Close(CefRefPtr<Client> client) {
  if (client->browser) client->browser->GetHost()->CloseBrowser(true);
  WaitFor([] { return false; }, 100);
}

}  // namespace

TEST(PageEngine, ScriptsFramesAndHostScript) {
  WriteFile(L"child.html",
            "<html><body><script>console.log('hello from child');\n"
            "setTimeout(function () { missingFunction(); }, 0);</script></body></html>");
  std::string url = WriteFile(L"main.html", kMainPage);
  Events().Clear();
  CefRefPtr<Client> client = Open(url, true);
  ASSERT_TRUE(WaitFor([] { return Events().Has("host:end inner 200"); })) << "the child frame never finished";
  EXPECT_TRUE(Events().Has("host:title scripted"));
  EXPECT_TRUE(Events().Has("host:console hello from main 5"));
  EXPECT_TRUE(Events().Has("host:console hello from child"));

  // Each side's events in order, per frame.
  std::vector<std::string> host, page;
  for (const auto& l : Events().Lines()) {
    if (l.rfind("host:start", 0) == 0 || l.rfind("host:end", 0) == 0) host.push_back(l);
    if (l.rfind("page:start", 0) == 0 || l.rfind("page:context", 0) == 0 || l.rfind("page:complete", 0) == 0 ||
        l.rfind("page:end", 0) == 0) {
      page.push_back(l);
    }
  }
  // Per frame start before end, the main frame's start first; the child's load may
  // start before the main frame's end is reported.
  auto at = [&host](const std::string& e) { return std::find(host.begin(), host.end(), e) - host.begin(); };
  ASSERT_EQ(4u, host.size());
  EXPECT_EQ(0, at("host:start main"));
  EXPECT_LT(at("host:start main"), at("host:end main 200"));
  EXPECT_LT(at("host:start inner"), at("host:end inner 200"));
  EXPECT_EQ(
      (std::vector<std::string>{"page:start main", "page:context main", "page:complete main", "page:end main",
                                "page:start inner", "page:context inner", "page:complete inner", "page:end inner"}),
      page);

  client->browser->GetMainFrame()->ExecuteJavaScript("document.title = 'from host ' + hostAdd(40, 2)", "", 1);
  EXPECT_TRUE(WaitFor([] { return Events().Has("host:title from host 42"); }));
  EXPECT_TRUE(WaitFor([] {
    return Events().Has("page:uncaught inner Uncaught ReferenceError: identifier 'missingFunction' undefined line 2");
  })) <<
      [] {
        for (const auto& l : Events().Lines())
          if (l.find("uncaught") != std::string::npos) return l;
        return std::string("no uncaught exception");
      }();

  // The page side: frames by name and id, a global call with three texts and a bool.
  int id = client->browser->GetIdentifier();
  OnRenderer([&] {
    CefRefPtr<CefBrowser> b = App()->page_->Browser(id);
    ASSERT_TRUE(b);
    CefRefPtr<CefFrame> inner = b->GetFrame("inner");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner.get(), b->GetFrame(inner->GetIdentifier()).get());
    EXPECT_TRUE(inner->GetV8Context() && inner->GetV8Context()->IsValid());
    CefRefPtr<CefV8Context> main = b->GetMainFrame()->GetV8Context();
    ASSERT_TRUE(main);
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    EXPECT_TRUE(main->CallGlobalFunction("invokeMethod", "Dlg", "ok", "O'Brien", true, result, exception));
    EXPECT_EQ("Dlg|ok|O'Brien|true", result ? result->GetStringValue().ToString() : "");
    EXPECT_FALSE(main->Eval("throw new Error('boom')", result, exception));
    EXPECT_EQ("Uncaught Error: boom", exception ? exception->GetMessage().ToString() : "");
  });

  // Navigations the page starts pass OnBeforeNavigation, which may refuse them.
  client->browser->GetMainFrame()->ExecuteJavaScript("location.href = 'blocked.html'", "", 1);
  EXPECT_TRUE(WaitFor([] { return Events().Has("page:navigate main blocked.html"); }));
  client->browser->GetMainFrame()->ExecuteJavaScript("location.href = 'child.html'", "", 1);
  EXPECT_TRUE(WaitFor([] { return Events().Has("page:navigate main child.html"); }));
  EXPECT_TRUE(WaitFor([] { return Events().Has("host:end main 200") && Events().Lines().back() != ""; }));
  EXPECT_TRUE(WaitFor(
      [&] { return client->browser->GetMainFrame()->GetURL().ToString().find("child.html") != std::string::npos; }));
  // The old document's child frame went with it.
  OnRenderer([&] {
    CefRefPtr<CefBrowser> b = App()->page_->Browser(id);
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->GetFrame("inner"));
    EXPECT_EQ(1u, b->GetFrameCount());
  });
  Close(client);
}

// Opens the same page with and without transparency and compares the colours at fixed points, then
// resizes the transparent view.
TEST(PageEngine, TransparentAndOpaquePaintingAndResize) {
  std::string url = WriteFile(L"paint.html", kMainPage);
  CefRefPtr<Client> clear = Open(url, true);
  // Pixels are premultiplied, with alpha in the top byte. Blue at alpha 0.5 gives 0x80 for alpha,
  // and 255 * 0.5 gives 0x80 for blue, hence 0x80000080.
  ASSERT_TRUE(WaitFor([&] { return clear->Paints() > 0 && clear->Pixel(20, 20) == 0x80000080u; }))
      << std::hex << clear->Pixel(20, 20);
  // Right of the box, which ends before x 110. Nothing is drawn there, so the pixel stays fully
  // transparent.
  EXPECT_EQ(0u, clear->Pixel(150, 50));
  EXPECT_EQ(0u, clear->Pixel(199, 199));

  // The check that follows sets the lowest bit of red and green before comparing, so 0x7E and 0x7F
  // both pass and the rounding of the blend does not matter.
  CefRefPtr<Client> opaque = Open(url, false);
  // Half blue over the white canvas.
  ASSERT_TRUE(WaitFor([&] { return opaque->Paints() > 0 && (opaque->Pixel(20, 20) | 0x00010100u) == 0xFF7F7FFFu; }))
      << std::hex << opaque->Pixel(20, 20);
  EXPECT_EQ(0xFFFFFFFFu, opaque->Pixel(150, 50));

  // The new size must be in place before WasResized, since the engine asks GetViewRect for it.
  clear->width = 320;
  clear->height = 90;
  clear->browser->GetHost()->WasResized();
  // Reads both sizes under one lock, so a paint cannot slip in between them. The fields are used
  // directly because Pixel and Paints take the same non-recursive lock themselves.
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> g(clear->lock);
    return clear->painted_w == 320 && clear->painted_h == 90;
  }));
  EXPECT_EQ(0x80000080u, clear->Pixel(20, 20));
  // The last column of the wider view, which did not exist before the resize.
  EXPECT_EQ(0u, clear->Pixel(319, 5));
  Close(clear);
  Close(opaque);
}

// Sends mouse, wheel and key input from the host and checks what the page's listeners, the tooltip
// and the cursor report back.
TEST(PageEngine, InputHitTestsTooltipsAndCursor) {
  std::string url = WriteFile(L"input.html", kMainPage);
  Events().Clear();
  CefRefPtr<Client> client = Open(url, true);
  ASSERT_TRUE(WaitFor([] { return Events().Has("host:end main 200"); }));
  CefRefPtr<CefBrowserHost> host = client->browser->GetHost();
  CefMouseEvent at;
  at.x = 25;
  at.y = 30;
  // The move comes first because hovering over the box is what brings up its tooltip and move
  // cursor.
  host->SendMouseMoveEvent(at, false);
  // The third argument is false for press and true for release, and the last is the click count.
  // The page sees that count as e.detail, so the two pairs log 1 and then 2.
  host->SendMouseClickEvent(at, MBT_LEFT, false, 1);
  host->SendMouseClickEvent(at, MBT_LEFT, true, 1);
  host->SendMouseClickEvent(at, MBT_LEFT, false, 2);
  host->SendMouseClickEvent(at, MBT_LEFT, true, 2);
  // The second click was sent last, so once it is logged the lines of the earlier events are
  // checked without waiting.
  EXPECT_TRUE(WaitFor([] { return Events().Has("host:console click 25,30 2"); }));
  EXPECT_TRUE(Events().Has("host:console click 25,30 1"));
  EXPECT_TRUE(Events().Has("host:tooltip Drag here"));
  EXPECT_TRUE(Events().Has("host:cursor " + std::to_string(CT_MOVE)));

  CefMouseEvent field;
  field.x = 5;
  field.y = 65;
  host->SendMouseClickEvent(field, MBT_LEFT, false, 1);
  host->SendMouseClickEvent(field, MBT_LEFT, true, 1);
  // Typed characters go to the focused element, so the field must have focus before any key is
  // sent.
  EXPECT_TRUE(WaitFor([] { return Events().Has("page:focus editable"); }));
  // The sign flips on the way: a host delta of 120 reaches the page as deltaY -120.
  host->SendMouseWheelEvent(at, 0, 120);
  EXPECT_TRUE(WaitFor([] { return Events().Has("host:console wheel -120"); }));
  // Each character raises its own input event, so the field logs "typed o" and then "typed ok";
  // the test waits for the second.
  for (wchar_t ch : std::wstring(L"ok")) {
    CefKeyEvent key;
    key.type = KEYEVENT_CHAR;
    key.windows_key_code = ch;
    key.character = ch;
    host->SendKeyEvent(key);
  }
  EXPECT_TRUE(WaitFor([] { return Events().Has("host:console typed ok"); }));

  int id = client->browser->GetIdentifier();
  OnRenderer([&] {
    CefRefPtr<CefBrowser> b = App()->page_->Browser(id);
    ASSERT_TRUE(b);
    struct Case {
      int x, y;
      const char* want;
    } cases[] = {{25, 30, "caption"}, {15, 15, "caption"}, {150, 30, ""}, {5, 65, ""}};
    for (const Case& c : cases) {
      // A fresh value for each point, so one without the attribute cannot keep "caption" from the
      // case before.
      CefString value;
      b->QueryElementAttribute(c.x, c.y, c.x, c.y, 0.0, "data-nc", value);
      EXPECT_EQ(c.want, value.ToString()) << c.x << "," << c.y;
    }
  });
  Close(client);
}

TEST(PageEngine, TimersFollowThePageClock) {
  // Measured by the page itself: the console messages reach the host late under load.
  std::string url = WriteFile(L"timer.html",
                              "<script>var armed = Date.now();"
                              "setTimeout(function () { console.log('fired ' + (Date.now() - armed)); }, 1000);"
                              "</script>");
  Events().Clear();
  CefRefPtr<Client> client = Open(url, true);
  std::string fired;
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const auto& l : Events().Lines())
          if (l.rfind("host:console fired ", 0) == 0) fired = l.substr(strlen("host:console fired "));
        return !fired.empty();
      },
      5000))
      << AllEvents();
  const int took = atoi(fired.c_str());
  EXPECT_GE(took, 950);
  EXPECT_LE(took, 1400);
  Close(client);
}

namespace {

// Serves small pages from a fixed table, so the tests need no network. The same class is
// registered for the custom scheme and for one http host.
class SiteFactory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest> request) override {
    struct File {
      const char *path, *mime, *body;
    } files[] = {
        {"yrqsite://pages/main.html", "text/html",
         "<html><head><link rel=stylesheet href=look.css><script src=lib/code.js></script></head>"
         "<body style='margin:0'><div id=box style='position:absolute;left:0;top:0;width:20px;height:20px'></div>"
         "<img src=pic.png><script>console.log('after ' + fromLib)</script></body></html>"},
        {"yrqsite://pages/look.css", "text/css", "#box { background: #00ff00 }"},
        {"yrqsite://pages/lib/code.js", "application/javascript", "var fromLib = 'library';"},
        {"yrqsite://pages/pic.png", "image/png", "\x89PNG"},
        {"http://pages.test/asks.html", "text/html",
         "<script>document.cookie = 'k=v1; path=/'; document.cookie = 'j=v2';"
         "console.log('cookie ' + document.cookie);"
         "console.log('confirm ' + confirm('Sure?')); console.log('prompt ' + prompt('Name?', 'def'));"
         "alert('hi'); window.open('other.html', 'pop'); console.log('done');</script>"},
    };
    std::string url = request->GetURL().ToString();
    for (const File& f : files) {
      // The match is exact, so an address with an added query finds nothing and the function
      // returns null.
      if (url == f.path) return new yrqtest::TextHandler(f.mime, f.body);
    }
    return nullptr;
  }
  IMPLEMENT_REFCOUNTING(SiteFactory);
};

}  // namespace

TEST(PageEngine, SubresourcesLoadThroughTheResourcePath) {
  ASSERT_TRUE(CefRegisterSchemeHandlerFactory("yrqsite", "", new SiteFactory()));
  Events().Clear();
  YrqTestClearCalls();
  CefRefPtr<Client> client = Open("yrqsite://pages/main.html", true, 40, 40);
  ASSERT_TRUE(WaitFor([] { return Events().Has("host:console after library"); })) << AllEvents();
  ASSERT_TRUE(WaitFor([&] { return client->Pixel(5, 5) == 0xFF00FF00u; })) << std::hex << client->Pixel(5, 5);
  std::vector<std::string> fetched;
  for (const YrqCall& c : YrqTestCallsNamed("subresource")) fetched.push_back(c.args.substr(c.args.find(',') + 1));
  EXPECT_EQ(
      (std::vector<std::string>{"yrqsite://pages/look.css", "yrqsite://pages/lib/code.js", "yrqsite://pages/pic.png"}),
      fetched);
  Close(client);
}

namespace {

// Answers each dialog at once from inside the callback and returns true to say it was handled, so
// the script waiting on the dialog can go on.
class Dialogs : public CefJSDialogHandler {
 public:
  bool OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, const CefString&, JSDialogType type,
                  const CefString& message, const CefString& default_text, CefRefPtr<CefJSDialogCallback> callback,
                  bool&) override {
    Events().Add("host:dialog " + std::to_string(type) + " " + message.ToString() + " " + default_text.ToString());
    // A confirm is accepted only for the text "Sure?", while alerts and prompts are accepted
    // whatever they say. Only a prompt gets text back.
    callback->Continue(type != JSDIALOGTYPE_CONFIRM || message == "Sure?", type == JSDIALOGTYPE_PROMPT ? "typed" : "");
    return true;
  }
  IMPLEMENT_REFCOUNTING(Dialogs);
};

// Adds dialog answers and popup recording to Client, for pages that ask the host for something.
class AskingClient : public Client {
 public:
  AskingClient() : Client(40, 40), dialogs_(new Dialogs()) {}
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return dialogs_; }
  CefRefPtr<Dialogs> dialogs_;
  bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& url, const CefString& name,
                     const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&, CefBrowserSettings&,
                     bool*) override {
    // The current thread goes into the line, so the test can check where the engine makes this
    // call.
    Events().Add("host:popup " + url.ToString() + " " + name.ToString() + " " + std::to_string(YrqTestCurrentThread()));
    return true;  // no popup browser here
  }
};

}  // namespace

TEST(PageEngine, CookiesDialogsAndPopupsGoToTheHost) {
  // Cookies belong to hosts: this page comes from an http address served here.
  ASSERT_TRUE(CefRegisterSchemeHandlerFactory("http", "pages.test", new SiteFactory()));
  Events().Clear();
  CefRefPtr<AskingClient> client = new AskingClient();
  CefWindowInfo info;
  info.SetAsWindowless(nullptr, true);
  CefBrowserSettings settings;
  ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client.get(), "http://pages.test/asks.html", settings, nullptr));
  ASSERT_TRUE(WaitFor([] { return Events().Has("host:console done"); })) << AllEvents();
  EXPECT_TRUE(Events().Has("host:console cookie k=v1; j=v2")) << [] {
    for (const auto& l : Events().Lines())
      if (l.find("cookie") != std::string::npos) return l;
    return std::string();
  }();
  EXPECT_TRUE(Events().Has("host:dialog 1 Sure? "));
  EXPECT_TRUE(Events().Has("host:console confirm true"));
  EXPECT_TRUE(Events().Has("host:dialog 2 Name? def"));
  EXPECT_TRUE(Events().Has("host:console prompt typed"));
  EXPECT_TRUE(Events().Has("host:dialog 0 hi "));
  EXPECT_TRUE(Events().Has("host:popup http://pages.test/other.html pop " + std::to_string(TID_IO)));
  Close(client);
}

namespace {

// Points the engine's imports of the three clocks at versions that run twice as fast,
// as a hooking kit would; the page must read its time through them.
class FastClocks {
 public:
  // The real functions and the starting values are stored before any import is replaced, because
  // an engine thread may call a replacement as soon as its slot is written.
  FastClocks() {
    HMODULE engine = GetModuleHandleW(L"libYRQ.dll");
    // Taken through this program's own imports, which Patch leaves alone, so the replacements can
    // call the real clocks without calling themselves.
    real_tick_ = &GetTickCount;
    real_tgt_ = &timeGetTime;
    real_qpc_ = &QueryPerformanceCounter;
    tick_base_ = GetTickCount();
    tgt_base_ = timeGetTime();
    QueryPerformanceCounter(&qpc_base_);
    patched_ = Patch(engine, "GetTickCount", reinterpret_cast<void*>(&FastTick)) +
               Patch(engine, "timeGetTime", reinterpret_cast<void*>(&FastTimeGetTime)) +
               Patch(engine, "QueryPerformanceCounter", reinterpret_cast<void*>(&FastQpc));
  }
  // Puts the saved pointers back. The values the replacements use are static, so a call still
  // running in one of them does not depend on this object.
  ~FastClocks() {
    for (auto& p : restore_) Write(p.first, p.second);
  }
  int patched() const { return patched_; }

 private:
  // Time starts at the base without a jump and then runs at double speed: with a base of 1000 and
  // a real count of 1500 the result is 1000 + 2 * 500 = 2000.
  static DWORD WINAPI FastTick() { return tick_base_ + 2 * (real_tick_() - tick_base_); }
  static DWORD WINAPI FastTimeGetTime() { return tgt_base_ + 2 * (real_tgt_() - tgt_base_); }
  static BOOL WINAPI FastQpc(LARGE_INTEGER* c) {
    BOOL ok = real_qpc_(c);
    c->QuadPart = qpc_base_.QuadPart + 2 * (c->QuadPart - qpc_base_.QuadPart);
    return ok;
  }
  // The import table may be write-protected, so the page is made writable for the one store and
  // then gets its former protection back.
  static void Write(void** slot, void* value) {
    DWORD old;
    VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old);
    *slot = value;
    VirtualProtect(slot, sizeof(void*), old, &old);
  }
  // Walks the module's import table and replaces each entry imported under this name, whichever
  // library it comes from. Returns the number of entries replaced, 0 if there were none.
  int Patch(HMODULE module, const char* name, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    int found = 0;
    // Addresses in the table are offsets from the module's base, and a descriptor whose Name is
    // zero ends the list.
    for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; ++imp) {
      // Two parallel arrays: the first still holds the imported names, the second the addresses
      // the loader filled in. They are stepped together, so a name found in one gives the slot to
      // change in the other.
      auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++slots) {
        // An import by ordinal carries no name, so there is nothing to compare.
        if (names->u1.Ordinal & IMAGE_ORDINAL_FLAG) continue;
        auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (strcmp(reinterpret_cast<const char*>(by_name->Name), name) != 0) continue;
        void** slot = reinterpret_cast<void**>(&slots->u1.Function);
        // The old pointer must be saved before the write, or the destructor would have nothing to
        // restore.
        restore_.emplace_back(slot, *slot);
        Write(slot, replacement);
        ++found;
      }
    }
    return found;
  }

  // Static because the replacements must be plain functions and so have no object to read from.
  // For the same reason only one FastClocks may be in use at a time.
  static DWORD(WINAPI* real_tick_)();
  static DWORD(WINAPI* real_tgt_)();
  static BOOL(WINAPI* real_qpc_)(LARGE_INTEGER*);
  static DWORD tick_base_, tgt_base_;
  static LARGE_INTEGER qpc_base_;
  std::vector<std::pair<void**, void*>> restore_;
  int patched_ = 0;
};
DWORD(WINAPI* FastClocks::real_tick_)() = nullptr;
DWORD(WINAPI* FastClocks::real_tgt_)() = nullptr;
BOOL(WINAPI* FastClocks::real_qpc_)(LARGE_INTEGER*) = nullptr;
DWORD FastClocks::tick_base_ = 0, FastClocks::tgt_base_ = 0;
LARGE_INTEGER FastClocks::qpc_base_;

}  // namespace

// Last: the engine's clocks stay ahead of real time afterwards.
TEST(PageEngine, ScaledClocksScalePageTime) {
  if (!PageSideHere()) GTEST_SKIP() << "the clocks are patched in this process only";
  // Installed before the browser is opened, so the page's first clock readings already come from
  // the replacements.
  FastClocks fast;
  ASSERT_GE(fast.patched(), 2) << "the engine does not import the clocks";
  // The page checks that its own clocks moved by about the full second, while the test measures
  // how long that took in real time.
  std::string url = WriteFile(L"fast.html",
                              "<script>var t0 = Date.now(), p0 = performance.now(); console.log('armed');"
                              "setTimeout(function () { console.log('fired ' + (Date.now() - t0 >= 950) + ' ' +"
                              " (performance.now() - p0 >= 950)); }, 1000);</script>");
  Events().Clear();
  CefRefPtr<Client> client = Open(url, true);
  // Real time is measured only from here, so the time needed to create the browser and load the
  // page does not count.
  ASSERT_TRUE(WaitFor([] { return Events().Has("host:console armed"); }));
  DWORD armed = GetTickCount();
  ASSERT_TRUE(WaitFor([] { return Events().Has("host:console fired true true"); }, 3000)) << AllEvents();
  DWORD took = GetTickCount() - armed;  // the test's own, unpatched clock
  // 1000 ms of page time at double speed is about 500 ms of real time. A timer that ignored the
  // replaced clocks would need about 1000 ms and miss the upper bound.
  EXPECT_GE(took, 400u);
  EXPECT_LE(took, 800u);
  Close(client);
}
