// End-to-end tests of the stand-in engine: a host (this program) with real page
// processes (this program again, or yrq_test_page.exe) or the page side on the
// host's renderer thread.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <fstream>
#include <thread>

#include "test_app.h"
#include "test_client.h"

using namespace yrqtest;

namespace {

// Counts the threads of this process. The snapshot covers the threads of the whole system,
// whatever process id is passed to it, so the loop has to filter by owner. The lifecycle test
// takes this number before the engine starts and again after shutdown to see whether a thread was
// left behind.
int threadCount() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 te = {};
  // The size must be filled in before the first call, because Thread32First fails on a structure
  // whose dwSize is not set, and the count would then stay 0.
  te.dwSize = sizeof(te);
  int n = 0;
  DWORD pid = GetCurrentProcessId();
  if (Thread32First(snap, &te)) {
    do {
      if (te.th32OwnerProcessID == pid) ++n;
    } while (Thread32Next(snap, &te));
  }
  CloseHandle(snap);
  return n;
}

// Works in two passes: first it collects the ids whose parent is this process, then it keeps those
// that are still running. The snapshot is closed between the passes, so the second pass asks about
// the present state, not the state at snapshot time.
std::vector<DWORD> liveChildren() {
  std::vector<DWORD> out;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W pe = {};
  pe.dwSize = sizeof(pe);
  if (Process32FirstW(snap, &pe)) {
    do {
      if (pe.th32ParentProcessID == GetCurrentProcessId()) out.push_back(pe.th32ProcessID);
    } while (Process32NextW(snap, &pe));
  }
  CloseHandle(snap);
  // A listed child may be on its way out already.
  std::vector<DWORD> alive;
  for (DWORD pid : out) {
    // SYNCHRONIZE is the access right that waiting needs. A wait of 0 ms returns at once, and
    // WAIT_TIMEOUT means the process object is not signalled, so the process still runs. A child
    // that can no longer be opened gives a null handle and is left out.
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (h && WaitForSingleObject(h, 0) == WAIT_TIMEOUT) alive.push_back(pid);
    if (h) CloseHandle(h);
  }
  return alive;
}

std::wstring exeFolder() {
  wchar_t buf[MAX_PATH];
  GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring s(buf);
  // The + 1 keeps the trailing backslash, so a file name can be appended directly: "C:\t\a.exe"
  // has its last backslash at index 4, and the first 5 characters are "C:\t\".
  return s.substr(0, s.rfind(L'\\') + 1);
}

// Writes a page into the temp folder; its file: address.
std::string writePage(const std::string& name, const std::string& html) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  // GetTempPathW returns a path that ends in a backslash, so the name follows without a separator.
  std::wstring path = std::wstring(tmp) + CefString(name).ToWString();
  // The stream is a temporary that is destroyed at the end of this statement. That flushes and
  // closes the file before its address is handed to a browser. Binary mode writes the bytes as
  // given, with no newline translation.
  std::ofstream(path.c_str(), std::ios::binary) << html;
  std::string url = "file:///" + CefString(path).ToString();
  for (auto& c : url)
    if (c == '\\') c = '/';
  return url;
}

HWND makeTopWindow() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"YrqTestTop";
  RegisterClassW(&wc);
  return CreateWindowW(L"YrqTestTop", L"test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                       wc.hInstance, nullptr);
}

// Ties one engine run to a scope. The destructor shuts the engine down even when an ASSERT leaves
// the test early, so a failed test does not leave a running engine to the next one. A test that
// calls CefShutdown itself must set ok to false, or the destructor would shut down a second time.
struct EngineRun {
  explicit EngineRun(bool single, const std::wstring& subprocess = std::wstring()) {
    app = new TestApp;
    CefSettings s;
    s.single_process = single ? 1 : 0;
    s.windowless_rendering_enabled = 1;
    s.browser_subprocess_path = subprocess;
    ok = CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), s, app.get(), nullptr);
  }
  ~EngineRun() {
    if (ok) CefShutdown();
  }
  CefRefPtr<TestApp> app;
  bool ok = false;
};

// Returns before the browser exists: creation completes once the message loop runs, so a caller
// has to pump before using c->browser(). EXPECT is used here because a fatal gtest assertion can't
// be placed in a function that returns a value.
CefRefPtr<TestClient> createWindowless(int w, int h, const std::string& url, bool transparent) {
  CefRefPtr<TestClient> c = new TestClient(w, h);
  CefWindowInfo info;
  info.SetAsWindowless(nullptr, transparent);
  CefBrowserSettings bs;
  EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, c.get(), url, bs, nullptr));
  return c;
}

bool sameBytes(const std::string& a, CefRefPtr<CefBinaryValue> b) {
  // Comparing the sizes first means that the copy below fills the buffer exactly. A null value
  // counts as different, not as an empty one.
  if (!b || b->GetSize() != a.size()) return false;
  std::string got(a.size(), 0);
  b->GetData(&got[0], got.size(), 0);
  return got == a;
}

}  // namespace

// The parameter is the process mode: true runs the page side inside this process, false gives the
// pages processes of their own.
class BrowserLifecycle : public ::testing::TestWithParam<bool> {};

// Two windowless and one windowed browser: creation, painting, the page side's
// start-up data, process messages both ways, closing, and a clean shut-down.
TEST_P(BrowserLifecycle, CreatePaintMessageCloseShutdown) {
  const bool single = GetParam();
  int threadsBefore = threadCount();
  g_after_created_count = 0;
  g_before_close_count = 0;
  g_browser_destroyed_count = 0;
  HWND top = makeTopWindow();
  ASSERT_TRUE(top);
  std::string red = writePage("yrq_red.html", "<html><body style=\"background: #ff0000\"></body></html>");
  std::string plain = writePage("yrq_plain.html", "<html><head><title>Plain</title></head><body></body></html>");
  {
    EngineRun run(single);
    ASSERT_TRUE(run.ok);
    ASSERT_TRUE(pumpUntil([&] { return run.app->context_initialized_thread != -2; }));
    EXPECT_EQ(TID_UI, run.app->context_initialized_thread.load());

    CefRefPtr<TestClient> a = createWindowless(200, 100, red, false);
    CefRefPtr<TestClient> b = createWindowless(64, 48, plain, true);
    CefRefPtr<TestClient> w = new TestClient();
    CefWindowInfo info;
    RECT rc = {10, 20, 130, 100};
    info.SetAsChild(top, rc);
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, w.get(), red, CefBrowserSettings(), nullptr));

    std::vector<CefRefPtr<TestClient>> all = {a, b, w};
    // Asynchronous: nothing is reported before the loop runs.
    for (auto& c : all) EXPECT_EQ(0, c->count("OnAfterCreated"));
    ASSERT_TRUE(pumpUntil([&] {
      for (auto& c : all)
        if (!c->lastMessage("page.hello")) return false;
      return true;
    })) << "page sides did not report";

    std::set<int> ids;
    for (auto& c : all) {
      auto created = c->eventsNamed("OnAfterCreated");
      ASSERT_EQ(1u, created.size());
      EXPECT_EQ(TID_UI, created[0].thread);
      ids.insert(created[0].browser);
      // OnAfterCreated came before the page side's OnBrowserCreated.
      auto ev = c->events();
      size_t ac = 0, hello = 0;
      for (size_t i = 0; i < ev.size(); ++i) {
        if (ev[i].what == "OnAfterCreated") ac = i;
        if (ev[i].what == "message" && ev[i].arg == "page.hello") hello = i;
      }
      EXPECT_LT(ac, hello);
      CefRefPtr<CefListValue> hi = c->lastMessage("page.hello")->GetArgumentList();
      std::string why;
      EXPECT_TRUE(isExpectedExtraInfo(hi->GetList(0), why)) << why;
      EXPECT_TRUE(hi->GetBool(2)) << "OnBrowserCreated off the renderer thread";
      if (single) {
        EXPECT_EQ(static_cast<int>(GetCurrentProcessId()), hi->GetInt(3));
        EXPECT_GE(hi->GetInt(5), 1);
      } else {
        EXPECT_NE(static_cast<int>(GetCurrentProcessId()), hi->GetInt(3));
        EXPECT_EQ(kTestSwitchValue, hi->GetString(1).ToString());
        EXPECT_EQ(static_cast<unsigned long>(hi->GetInt(3)), YrqTestPageProcessId(created[0].browser));
      }
    }
    EXPECT_EQ((std::set<int>{1, 2, 3}), ids);
    EXPECT_NE(TID_UI, run.app->thread_created_thread.load());
    EXPECT_GE(run.app->thread_created_thread.load(), 0) << "OnRenderProcessThreadCreated off engine threads";
    EXPECT_EQ(single ? 0 : 3, YrqTestPageProcessCount());

    // Windowless frames have the view size; red is opaque red, the transparent
    // page without a background paints nothing.
    ASSERT_TRUE(pumpUntil([&] { return a->count("OnLoadEnd") && b->count("OnLoadEnd"); }));
    ASSERT_TRUE(pumpUntil([&] {
      std::lock_guard<std::mutex> g(a->lock);
      return a->first_pixel == 0xFFFF0000u;
    })) << std::hex
        << a->first_pixel;
    ASSERT_TRUE(pumpUntil([&] { return b->paints > 0; }));
    EXPECT_TRUE(a->paint_size_ok && b->paint_size_ok);
    EXPECT_EQ(200, a->paint_w);
    EXPECT_EQ(48, b->paint_h);
    EXPECT_EQ(0u, b->first_pixel);
    for (auto& e : a->eventsNamed("OnPaint")) EXPECT_EQ(TID_UI, e.thread);
    EXPECT_EQ("Plain", b->eventsNamed("OnTitleChange").back().arg);

    // The windowed browser lives in a real child window of the given parent.
    HWND child = w->browser()->GetHost()->GetWindowHandle();
    ASSERT_TRUE(IsWindow(child));
    EXPECT_EQ(top, GetParent(child));
    RECT cr;
    GetClientRect(child, &cr);
    EXPECT_EQ(120, cr.right);
    EXPECT_EQ(80, cr.bottom);
    // ... painted from its page (red), as the screen shows it. Windows of the tests
    // running beside this one may cover it: put it on top and repaint before a look.
    EXPECT_TRUE(pumpUntil([&] {
      SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      HDC dc = GetDC(child);
      COLORREF px = GetPixel(dc, 60, 40);
      ReleaseDC(child, dc);
      return px == RGB(255, 0, 0);
    })) << "windowed browser not painted";
    EXPECT_FALSE(w->browser()->GetHost()->IsWindowRenderingDisabled());
    EXPECT_TRUE(a->browser()->GetHost()->IsWindowRenderingDisabled());

    // A process message there and back, every value type intact.
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("echo");
    CefRefPtr<CefListValue> args = m->GetArgumentList();
    args->SetString(0, "\xE6\xB5\x8B\xE8\xAF\x95 text");
    args->SetInt(1, INT32_MIN);
    args->SetBool(2, false);
    args->SetDouble(3, -0.125);
    CefRefPtr<CefListValue> nested = CefListValue::Create();
    nested->SetString(0, "n");
    args->SetList(4, nested);
    std::string blob("\0\1\2\xff", 4);
    args->SetBinary(5, CefBinaryValue::Create(blob.data(), blob.size()));
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    dict->SetInt("k", 5);
    args->SetDictionary(6, dict);
    ASSERT_TRUE(a->browser()->SendProcessMessage(PID_RENDERER, m));
    ASSERT_TRUE(pumpUntil([&] { return a->lastMessage("echo.reply") != nullptr; }));
    CefRefPtr<CefListValue> r = a->lastMessage("echo.reply")->GetArgumentList();
    ASSERT_EQ(7u, r->GetSize());
    EXPECT_EQ(args->GetString(0), r->GetString(0));
    EXPECT_EQ(INT32_MIN, r->GetInt(1));
    EXPECT_EQ(VTYPE_BOOL, r->GetType(2));
    EXPECT_FALSE(r->GetBool(2));
    EXPECT_EQ(-0.125, r->GetDouble(3));
    EXPECT_EQ("n", r->GetList(4)->GetString(0).ToString());
    EXPECT_TRUE(sameBytes(blob, r->GetBinary(5)));
    EXPECT_EQ(5, r->GetDictionary(6)->GetInt("k"));

    // A new view size reaches the page: the next frames have it.
    YrqTestClearCalls();
    a->view_w = 150;
    a->view_h = 90;
    a->browser()->GetHost()->WasResized();
    ASSERT_TRUE(pumpUntil([&] {
      std::lock_guard<std::mutex> g(a->lock);
      return a->paint_w == 150 && a->paint_h == 90;
    }));
    auto resized = YrqTestCallsNamed("CefBrowserHost::WasResized");
    ASSERT_EQ(1u, resized.size());
    EXPECT_EQ(TID_UI, resized[0].thread);
    EXPECT_EQ(std::to_string(a->browser()->GetIdentifier()), resized[0].args);
    // Per-browser state of the additions.
    a->browser()->GetHost()->SetAudioMuted(true);
    EXPECT_TRUE(a->browser()->GetHost()->IsAudioMuted());
    EXPECT_FALSE(b->browser()->GetHost()->IsAudioMuted());
    EXPECT_NE(a->browser()->GetHost()->GetHostValue(), b->browser()->GetHost()->GetHostValue());

    std::vector<int> browserIds;
    for (auto& c : all) {
      browserIds.push_back(c->browser()->GetIdentifier());
      c->browser()->GetHost()->CloseBrowser(true);
    }
    ASSERT_TRUE(pumpUntil([&] {
      for (auto& c : all)
        if (!c->count("OnBeforeClose")) return false;
      return true;
    }));
    for (auto& c : all) {
      EXPECT_EQ(1, c->count("DoClose"));
      EXPECT_EQ(TID_UI, c->eventsNamed("OnBeforeClose")[0].thread);
    }
    EXPECT_FALSE(IsWindow(child));
    if (single) {
      // The page side hears OnBrowserDestroyed after the host's OnBeforeClose.
      ASSERT_TRUE(pumpUntil([&] { return g_browser_destroyed_count == 3; }));
      EXPECT_EQ(3, g_before_close_seen_at_destroy.load());
    }
    CefShutdown();
    run.ok = false;
    EXPECT_EQ(0, YrqTestPageProcessCount());
    EXPECT_EQ(0, YrqTestEngineThreadCount());
    if (!single) {
      for (int id : browserIds) EXPECT_EQ(0, YrqTestPageProcessExitCode(id)) << "browser " << id;
    }
  }
  EXPECT_TRUE(liveChildren().empty());
  EXPECT_TRUE(pumpUntil([&] { return threadCount() <= threadsBefore; }, 3000))
      << threadCount() << " threads, " << threadsBefore << " before";
  DestroyWindow(top);
}

INSTANTIATE_TEST_SUITE_P(Modes, BrowserLifecycle, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "SingleProcess" : "MultiProcess";
                         });

// A page process started from browser_subprocess_path gets the launch command
// line and the start-up list, and exits with the code its start function gave.
TEST(PageProcess, SubprocessPathGetsCommandLineAndList) {
  // The separate program has to lie in the same folder as this one. Finding its name in the path
  // that the page side reports proves that this program was not started again in its place.
  std::wstring page = exeFolder() + L"yrq_test_page.exe";
  int id = 0;
  {
    EngineRun run(false, page);
    ASSERT_TRUE(run.ok);
    CefRefPtr<TestClient> c = createWindowless(32, 32, "about:blank", false);
    ASSERT_TRUE(pumpUntil([&] { return c->lastMessage("page.hello") != nullptr; }));
    CefRefPtr<CefListValue> hi = c->lastMessage("page.hello")->GetArgumentList();
    std::string why;
    EXPECT_TRUE(isExpectedExtraInfo(hi->GetList(0), why)) << why;
    EXPECT_EQ(kTestSwitchValue, hi->GetString(1).ToString());
    std::wstring exe = hi->GetString(4).ToWString();
    EXPECT_NE(std::wstring::npos, exe.find(L"yrq_test_page.exe"));
    EXPECT_EQ(1, run.app->launches.load());
    EXPECT_EQ(TID_UI, run.app->launch_thread.load());
    id = c->browser()->GetIdentifier();
    c->browser()->GetHost()->CloseBrowser(true);
    ASSERT_TRUE(pumpUntil([&] { return c->count("OnBeforeClose") == 1; }));
    // The page process ends once its last browser is gone.
    ASSERT_TRUE(pumpUntil([&] { return YrqTestPageProcessCount() == 0; }));
    EXPECT_EQ(0, YrqTestPageProcessExitCode(id));
  }
  EXPECT_TRUE(liveChildren().empty());
}

// CefShutdown with a browser still open closes it and still ends its page process.
TEST(PageProcess, ShutdownWithOpenBrowser) {
  // Declared outside the engine's block so that the recorded events can still be read after the
  // shutdown. The destructor of run at the end of the block is the shutdown under test, and no
  // CloseBrowser call comes before it.
  CefRefPtr<TestClient> c;
  {
    EngineRun run(false);
    ASSERT_TRUE(run.ok);
    c = createWindowless(16, 16, "about:blank", false);
    ASSERT_TRUE(pumpUntil([&] { return c->lastMessage("page.hello") != nullptr; }));
    EXPECT_EQ(1, YrqTestPageProcessCount());
  }
  EXPECT_EQ(1, c->count("OnBeforeClose"));
  EXPECT_EQ(0, YrqTestPageProcessCount());
  EXPECT_TRUE(liveChildren().empty());
}

// Tasks from a thread the engine does not own run on the UI thread in order,
// delayed ones after their delay; CefQuitMessageLoop from that thread ends the loop.
TEST(Tasks, ForeignThreadPostsInOrderAndQuitsLoop) {
  EngineRun run(true);
  ASSERT_TRUE(run.ok);
  std::vector<int> seen;
  std::atomic<bool> offUI{false}, onIO{false}, onFile{false};
  DWORD delayedAt = 0, postedAt = 0;
  std::atomic<bool> watchdogFired{false};
  std::thread poster([&] {
    offUI = !CefCurrentlyOn(TID_UI) && YrqTestCurrentThread() == -1;
    postedAt = GetTickCount();
    CefPostDelayedTask(TID_UI, CefCreateClosureTask([&] {
                         delayedAt = GetTickCount();
                         seen.push_back(-1);
                       }),
                       150);
    for (int i = 0; i < 200; ++i)
      CefPostTask(TID_UI, NewCefRunnableFunction(
                              [&seen](int k) {
                                if (CefCurrentlyOn(TID_UI)) seen.push_back(k);
                              },
                              i));
    CefPostTask(TID_IO, CefCreateClosureTask([&] { onIO = CefCurrentlyOn(TID_IO) && !CefCurrentlyOn(TID_UI); }));
    CefPostTask(TID_FILE, CefCreateClosureTask([&] { onFile = CefCurrentlyOn(TID_FILE); }));
    EXPECT_FALSE(CefPostTask(TID_RENDERER, CefCreateClosureTask([] {})));  // no page side yet
    Sleep(300);
    CefQuitMessageLoop();
  });
  // Bounds the loop should the quit never arrive.
  DWORD uiThread = GetCurrentThreadId();
  HANDLE loopEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread watchdog([&] {
    if (WaitForSingleObject(loopEnded, 10000) == WAIT_TIMEOUT) {
      watchdogFired = true;
      PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
    }
  });
  CefRunMessageLoop();
  SetEvent(loopEnded);
  watchdog.join();
  poster.join();
  CloseHandle(loopEnded);
  EXPECT_FALSE(watchdogFired.load()) << "CefQuitMessageLoop did not end the loop";
  ASSERT_EQ(201u, seen.size());
  for (int i = 0; i < 200; ++i) ASSERT_EQ(i, seen[i]);
  EXPECT_EQ(-1, seen[200]);
  EXPECT_GE(delayedAt - postedAt, 140u);
  EXPECT_TRUE(offUI && onIO && onFile);
}

// Resources: a custom scheme served asynchronously through Continue, the
// client's GetResourceHandler first, post data, a missing file, a cancelled
// navigation, an unknown scheme, and a killed page process.
namespace {

// Filled on the IO thread and read by the test, hence the lock. The addresses and threads add up
// over the requests, while method, post and header describe the latest request only.
struct Seen {
  std::mutex lock;
  std::vector<std::string> urls;
  std::vector<int> threads;
  std::string method, post, header;
};

class SlowHandler : public CefResourceHandler {
 public:
  explicit SlowHandler(std::string body) : body_(std::move(body)) {}
  bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback> cb) override {
    std::thread([cb] {
      Sleep(30);
      cb->Continue();
    }).detach();
    return true;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> r, int64& length, CefString&) override {
    r->SetMimeType("text/html");
    r->SetStatus(200);
    length = -1;
  }
  bool ReadResponse(void* out, int n, int& read, CefRefPtr<CefCallback> cb) override {
    read = 0;
    if (pos_ >= body_.size()) return false;
    if (!ready_) {  // no data yet: answer later through Continue
      ready_ = true;
      std::thread([cb] {
        Sleep(20);
        cb->Continue();
      }).detach();
      return true;
    }
    ready_ = false;
    size_t chunk = std::min<size_t>(std::min<size_t>(n, 16), body_.size() - pos_);
    memcpy(out, body_.data() + pos_, chunk);
    pos_ += chunk;
    read = static_cast<int>(chunk);
    return true;
  }
  void Cancel() override {}

 private:
  std::string body_;
  size_t pos_ = 0;
  bool ready_ = false;
  IMPLEMENT_REFCOUNTING(SlowHandler);
};

class Factory : public CefSchemeHandlerFactory {
 public:
  // Holds a plain pointer and does not own it: the Seen object has to outlive the requests this
  // factory serves.
  explicit Factory(Seen* seen) : seen_(seen) {}
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& scheme,
                                       CefRefPtr<CefRequest> request) override {
    std::lock_guard<std::mutex> g(seen_->lock);
    seen_->urls.push_back(request->GetURL().ToString());
    seen_->threads.push_back(YrqTestCurrentThread());
    seen_->method = request->GetMethod().ToString();
    CefRefPtr<CefPostData> pd = request->GetPostData();
    // Cleared for each request, so that one without post data does not appear to carry the body of
    // the one before.
    seen_->post.clear();
    if (pd) {
      CefPostData::ElementVector els;
      pd->GetElements(els);
      for (auto& e : els) {
        std::string bytes(e->GetBytesCount(), 0);
        e->GetBytes(bytes.size(), &bytes[0]);
        seen_->post += bytes;
      }
    }
    CefRequest::HeaderMap h;
    request->GetHeaderMap(h);
    auto it = h.find("X-Test");
    seen_->header = it == h.end() ? "" : it->second.ToString();
    return new SlowHandler(
        "<html><head><title>Custom</title></head><body style=\"background-color:#00ff00\"></body></html>");
  }

 private:
  Seen* seen_;
  IMPLEMENT_REFCOUNTING(Factory);
};

// Reduces the events to the kinds a test cares about and keeps their order, so that unrelated
// events such as paints do not disturb a comparison of sequences.
std::vector<std::string> names(const std::vector<Event>& ev, const std::set<std::string>& keep) {
  std::vector<std::string> out;
  for (auto& e : ev)
    if (keep.count(e.what)) out.push_back(e.what);
  return out;
}

}  // namespace

TEST(Navigation, SchemesFilesCancelsAndCrashes) {
  EngineRun run(false);
  ASSERT_TRUE(run.ok);
  Seen seen;
  ASSERT_TRUE(CefRegisterSchemeHandlerFactory("yrqtest", "", new Factory(&seen)));
  EXPECT_EQ(std::vector<std::string>{"yrqtest"}, YrqTestRegisteredSchemes());
  const std::string custom = "yrqtest:page//a%2Fb?q=%41#frag";
  CefRefPtr<TestClient> c = createWindowless(40, 30, custom, false);
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnLoadEnd") == 1; }));
  {
    std::lock_guard<std::mutex> g(seen.lock);
    ASSERT_EQ(1u, seen.urls.size());
    EXPECT_EQ(custom, seen.urls[0]) << "address changed on its way to the factory";
    EXPECT_EQ(TID_IO, seen.threads[0]);
    EXPECT_EQ("GET", seen.method);
  }
  auto order = names(c->events(), {"OnBeforeBrowse", "OnLoadingStateChange", "OnLoadStart", "OnAddressChange",
                                   "OnTitleChange", "OnLoadEnd", "OnLoadError"});
  EXPECT_EQ((std::vector<std::string>{"OnBeforeBrowse", "OnLoadingStateChange", "OnLoadStart", "OnAddressChange",
                                      "OnTitleChange", "OnLoadEnd", "OnLoadingStateChange"}),
            order);
  EXPECT_EQ("Custom", c->eventsNamed("OnTitleChange")[0].arg);
  EXPECT_EQ("200", c->eventsNamed("OnLoadEnd")[0].arg);
  EXPECT_EQ(custom, c->eventsNamed("OnAddressChange")[0].arg);
  ASSERT_TRUE(pumpUntil([&] {
    std::lock_guard<std::mutex> g(c->lock);
    return c->first_pixel == 0xFF00FF00u;
  }));
  CefRefPtr<CefFrame> main = c->browser()->GetMainFrame();
  EXPECT_EQ(custom, main->GetURL().ToString());

  // A missing file fails with the engine's file-not-found error; the page stays.
  c->clearEvents();
  std::string missing = "file:///C:/yrq/does-not-exist.html";
  main->LoadURL(missing);
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnLoadError") == 1; }));
  EXPECT_EQ("-6 net::ERR_FILE_NOT_FOUND " + missing, c->eventsNamed("OnLoadError")[0].arg);
  EXPECT_EQ(0, c->count("OnLoadStart"));
  EXPECT_EQ(custom, main->GetURL().ToString());

  // A navigation that OnBeforeBrowse cancels leaves everything as it was.
  c->clearEvents();
  main->LoadURL("yrqtest:blocked");
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnBeforeBrowse") == 1; }));
  pumpFor(150);
  EXPECT_EQ((std::vector<std::string>{"OnBeforeBrowse"}),
            names(c->events(),
                  {"OnBeforeBrowse", "OnLoadingStateChange", "OnLoadStart", "OnLoadError", "GetResourceHandler"}));
  EXPECT_EQ(custom, main->GetURL().ToString());
  {
    std::lock_guard<std::mutex> g(seen.lock);
    EXPECT_EQ(1u, seen.urls.size());
  }

  // The client's own handler is asked first and wins over the factory.
  c->clearEvents();
  main->LoadURL("yrqtest:client-first");
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnLoadEnd") == 1; }));
  EXPECT_EQ("Client", c->eventsNamed("OnTitleChange")[0].arg);
  EXPECT_EQ(TID_IO, c->eventsNamed("GetResourceHandler")[0].thread);
  {
    std::lock_guard<std::mutex> g(seen.lock);
    EXPECT_EQ(1u, seen.urls.size());
  }

  // A request with a method, headers and post data reaches the factory whole.
  CefRefPtr<CefRequest> req = CefRequest::Create();
  req->SetURL("yrqtest:post");
  CefRefPtr<CefPostData> pd = CefPostData::Create();
  CefRefPtr<CefPostDataElement> el = CefPostDataElement::Create();
  el->SetToBytes(7, "a=1&b=2");
  pd->AddElement(el);
  req->SetPostData(pd);
  CefRequest::HeaderMap hm;
  hm.insert(std::make_pair(CefString("X-Test"), CefString("yes")));
  req->SetHeaderMap(hm);
  c->clearEvents();
  main->LoadRequest(req);
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnLoadEnd") == 1; }));
  {
    std::lock_guard<std::mutex> g(seen.lock);
    EXPECT_EQ("POST", seen.method);
    EXPECT_EQ("a=1&b=2", seen.post);
    EXPECT_EQ("yes", seen.header);
  }

  // Schemes nobody serves and unreachable networks fail with their codes.
  struct {
    const char* url;
    const char* code;
  } failures[] = {{"nosuchscheme:thing", "-302"}, {"http://example.invalid/", "-105"}, {"about:nothing", "-300"}};
  for (auto& f : failures) {
    c->clearEvents();
    main->LoadURL(f.url);
    ASSERT_TRUE(pumpUntil([&] { return c->count("OnLoadError") == 1; })) << f.url;
    EXPECT_EQ(0u, c->eventsNamed("OnLoadError")[0].arg.find(f.code)) << c->eventsNamed("OnLoadError")[0].arg;
  }

  // Killing the page process is reported; the next navigation gets a new one.
  int id = c->browser()->GetIdentifier();
  DWORD pid = YrqTestPageProcessId(id);
  ASSERT_NE(0u, pid);
  c->clearEvents();
  ASSERT_TRUE(YrqTestKillPageProcess(id));
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnRenderProcessTerminated") == 1; }));
  EXPECT_EQ(std::to_string(TS_PROCESS_WAS_KILLED), c->eventsNamed("OnRenderProcessTerminated")[0].arg);
  EXPECT_EQ(TID_UI, c->eventsNamed("OnRenderProcessTerminated")[0].thread);
  main->LoadURL(custom);
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnLoadEnd") == 1; }));
  EXPECT_NE(0u, YrqTestPageProcessId(id));
  EXPECT_NE(pid, YrqTestPageProcessId(id));

  // The crash address ends the page process as a crash.
  c->clearEvents();
  main->LoadURL("about:crash");
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnRenderProcessTerminated") == 1; }));
  EXPECT_EQ(std::to_string(TS_PROCESS_CRASHED), c->eventsNamed("OnRenderProcessTerminated")[0].arg);
  c->browser()->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnBeforeClose") == 1; }));
}

// The host side of the query router answers a page's query asynchronously and
// fails a query nobody handles.
namespace {
class PongHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int64, const CefString& request, bool,
               CefRefPtr<Callback> callback) override {
    // Returning false passes the query on. With no other handler registered, the router itself
    // answers it with the failure text that the test expects for "unknown".
    if (request != "ping") return false;
    frame_ok = frame && frame->IsMain();
    // Success is called from a foreign thread, so the router has to bring the answer back to its
    // own thread. The captured reference keeps the callback alive until then.
    std::thread([callback] { callback->Success("pong"); }).detach();
    return true;
  }
  bool frame_ok = false;
};
}  // namespace

TEST(Router, BrowserSideAnswersAndFails) {
  EngineRun run(true);
  ASSERT_TRUE(run.ok);
  CefRefPtr<TestClient> c = createWindowless(16, 16, "about:blank", false);
  c->router = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
  PongHandler handler;
  ASSERT_TRUE(c->router->AddHandler(&handler, false));
  ASSERT_TRUE(pumpUntil([&] { return c->lastMessage("page.hello") != nullptr; }));
  struct {
    const char* request;
    bool success;
    const char* answer;
  } cases[] = {{"ping", true, "pong"}, {"unknown", false, "Unhandled query"}};
  for (auto& k : cases) {
    c->clearEvents();
    CefRefPtr<CefProcessMessage> ask = CefProcessMessage::Create("router.ask");
    ask->GetArgumentList()->SetString(0, k.request);
    c->browser()->SendProcessMessage(PID_RENDERER, ask);
    ASSERT_TRUE(pumpUntil([&] { return c->count("message") == 1; })) << k.request;
    CefRefPtr<CefListValue> a = c->lastMessage("router.answer")->GetArgumentList()->GetList(0);
    EXPECT_EQ(7, a->GetInt(1));
    EXPECT_EQ(k.success, a->GetBool(2));
    EXPECT_EQ(k.answer, (k.success ? a->GetString(3) : a->GetString(4)).ToString());
  }
  EXPECT_TRUE(handler.frame_ok);
  EXPECT_EQ(0, c->router->GetPendingCount(nullptr, nullptr));
  c->browser()->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnBeforeClose") == 1; }));
}

// Stopping a load that never answers aborts it (-3) and cancels its handler; a
// redirect asks OnBeforeBrowse again; repaints keep to the frame rate.
namespace {
// Accepts the request and then neither answers nor calls Continue, so the load stays open until
// someone cancels it. The counter belongs to the factory, which has to outlive this handler; the
// test keeps its own reference to the factory.
class HangingHandler : public CefResourceHandler {
 public:
  explicit HangingHandler(std::atomic<int>* cancels) : cancels_(cancels) {}
  bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback>) override { return true; }
  void GetResponseHeaders(CefRefPtr<CefResponse>, int64&, CefString&) override {}
  bool ReadResponse(void*, int, int&, CefRefPtr<CefCallback>) override { return false; }
  void Cancel() override { ++*cancels_; }

 private:
  std::atomic<int>* cancels_;
  IMPLEMENT_REFCOUNTING(HangingHandler);
};

class RedirectHandler : public TextHandler {
 public:
  RedirectHandler() : TextHandler("text/html", "") {}
  void GetResponseHeaders(CefRefPtr<CefResponse>, int64&, CefString& redirect) override { redirect = "yrqload:target"; }
};

class LoadFactory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest> request) override {
    std::string url = request->GetURL().ToString();
    if (url == "yrqload:hang") return new HangingHandler(&cancels);
    if (url == "yrqload:redirect") return new RedirectHandler();
    return new TextHandler("text/html", "<title>Target</title>");
  }
  std::atomic<int> cancels{0};
  IMPLEMENT_REFCOUNTING(LoadFactory);
};
}  // namespace

TEST(Navigation, StopRedirectAndFrameRate) {
  EngineRun run(true);
  ASSERT_TRUE(run.ok);
  // Kept in a variable, unlike a factory passed straight to the registration, because the test
  // reads its cancel counter.
  CefRefPtr<LoadFactory> factory = new LoadFactory;
  ASSERT_TRUE(CefRegisterSchemeHandlerFactory("yrqload", "", factory.get()));
  CefRefPtr<TestClient> c = new TestClient(20, 20);
  CefWindowInfo info;
  info.SetAsWindowless(nullptr, false);
  CefBrowserSettings bs;
  bs.windowless_frame_rate = 10;
  ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, c.get(), "yrqload:hang", bs, nullptr));
  ASSERT_TRUE(pumpUntil([&] { return c->count("GetResourceHandler") == 1; }));
  pumpFor(50);
  EXPECT_TRUE(c->browser()->IsLoading());
  c->browser()->StopLoad();
  // Waits for both effects, as the error reaches the client and the cancel reaches the handler,
  // and neither is known to come first.
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnLoadError") == 1 && factory->cancels == 1; }));
  EXPECT_EQ(0u, c->eventsNamed("OnLoadError")[0].arg.find("-3 net::ERR_ABORTED yrqload:hang"));
  ASSERT_TRUE(pumpUntil([&] { return !c->browser()->IsLoading(); }));

  c->clearEvents();
  c->browser()->GetMainFrame()->LoadURL("yrqload:redirect");
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnLoadEnd") == 1; }));
  auto browses = c->eventsNamed("OnBeforeBrowse");
  // One question for the address asked for and one for the target. A client that blocks addresses
  // can therefore also stop a redirect.
  ASSERT_EQ(2u, browses.size());
  EXPECT_EQ("yrqload:target", browses[1].arg);
  EXPECT_EQ("yrqload:target", c->browser()->GetMainFrame()->GetURL().ToString());
  EXPECT_EQ("Target", c->eventsNamed("OnTitleChange")[0].arg);

  // 30 invalidations within 0.3 s give at most a few frames at 10 per second.
  ASSERT_TRUE(pumpUntil([&] { return c->paints > 0; }));
  // At 10 frames per second a frame is due every 100 ms. Waiting 150 ms lets a pending one go out
  // before the starting count is taken.
  pumpFor(150);
  int before = c->paints;
  DWORD start = GetTickCount();
  for (int i = 0; i < 30; ++i) {
    c->browser()->GetHost()->Invalidate(PET_VIEW);
    pumpFor(10);
  }
  pumpFor(120);
  int frames = c->paints - before;
  // The limit follows the time that really passed, so a slow machine does not fail the test. At
  // the nominal 30 * 10 + 120 = 420 ms it is 4 + 2 = 6 frames, far below the 30 repaints asked
  // for; the 2 allows for frames at both ends.
  int allowed = static_cast<int>((GetTickCount() - start) / 100) + 2;
  EXPECT_GE(frames, 1);
  EXPECT_LE(frames, allowed);
  c->browser()->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(pumpUntil([&] { return c->count("OnBeforeClose") == 1; }));
}

// Values, command lines and addresses.
TEST(Values, ListsAndCommandLines) {
  CefRefPtr<CefListValue> l = CefListValue::Create();
  EXPECT_TRUE(l->SetString(0, "x"));
  EXPECT_TRUE(l->SetInt(1, 3));  // at size: appends
  EXPECT_EQ(2u, l->GetSize());
  EXPECT_EQ(0, l->GetInt(0));  // wrong type: zero
  EXPECT_EQ(VTYPE_INVALID, l->GetType(9));
  EXPECT_TRUE(l->SetBool(4, true));  // past the end: nulls in between
  EXPECT_EQ(VTYPE_NULL, l->GetType(3));

  CefRefPtr<CefCommandLine> cl = CefCommandLine::CreateCommandLine();
  // One line with the forms that have to be told apart: a quoted program path with a space, a
  // switch in mixed case, one dash, a slash, a switch quoted together with its value, a plain
  // argument, and "--", after which nothing counts as a switch.
  cl->InitFromString(L"\"C:\\a b\\host.exe\" --Type=renderer -flag /x=1 \"--path=C:\\with space\" arg -- --not");
  EXPECT_EQ("C:\\a b\\host.exe", cl->GetProgram().ToString());
  EXPECT_EQ("renderer", cl->GetSwitchValue("type").ToString());
  EXPECT_TRUE(cl->HasSwitch("flag"));
  EXPECT_EQ("1", cl->GetSwitchValue("x").ToString());
  EXPECT_EQ("C:\\with space", cl->GetSwitchValue("path").ToString());
  EXPECT_FALSE(cl->HasSwitch("not"));
  CefCommandLine::ArgumentList args;
  cl->GetArguments(args);
  ASSERT_EQ(2u, args.size());
  EXPECT_EQ("--not", args[1].ToString());
  CefRefPtr<CefCommandLine> again = CefCommandLine::CreateCommandLine();
  // Parsing the written form again tests the quoting: without quotes around it, "--path=C:\with
  // space" would fall apart at the space.
  again->InitFromString(cl->GetCommandLineString());
  EXPECT_EQ("C:\\with space", again->GetSwitchValue("path").ToString());
  EXPECT_TRUE(CefCommandLine::GetGlobalCommandLine()->IsReadOnly());

  CefURLParts p;
  ASSERT_TRUE(CefParseURL("https://u:pw@Host.example:8080/a/b?c=d#e", p));
  EXPECT_EQ("https", p.scheme.ToString());
  EXPECT_EQ("Host.example", p.host.ToString());
  EXPECT_EQ("8080", p.port.ToString());
  EXPECT_EQ("/a/b", p.path.ToString());
  EXPECT_EQ("c=d", p.query.ToString());
  // The origin has the host in lower case and leaves out the user name and password, while the
  // host part above keeps the spelling of the input.
  EXPECT_EQ("https://host.example:8080/", p.origin.ToString());
  ASSERT_TRUE(CefParseURL("xpack:res//x%2F", p));
  // With a scheme that is not a standard one, what follows the colon is the path, unchanged: the
  // double slash is not read as the start of a host and %2F is not decoded.
  EXPECT_EQ("res//x%2F", p.path.ToString());
  EXPECT_FALSE(CefParseURL("no scheme", p));
}

int main(int argc, char** argv) {
  // Started by the engine as a page process: run the page side only.
  int code = runIfPageProcess();
  // A negative code means that this is the host. The check comes before gtest starts, as a page
  // process that went on would run the whole test suite again and start page processes of its own.
  if (code >= 0) return code;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
