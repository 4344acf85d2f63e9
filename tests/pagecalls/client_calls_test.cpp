// The browser client's calls into the page, in this process as the host, with real page
// processes of Tessark.dll's render.exe. Browser 1 is known to the host as a view and as
// a web control (so that its page can be read back with two-way calls); browser 2 only
// as a web control.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/client_app.h"
#include "app/client_handler.h"
#include "ipc/engines/browser_lookup.h"
#include "platform/atl/cstringw.h"
#include "tests/support/host_report.h"
#include "tests/support/page_fixture.h"
#include "yrq_engine.h"
#include "yrq_test.h"
#include "pagebridge/make_render_delegates.h"

namespace {

using tessark_test::FakeBrowsers;
using tessark_test::pumpUntil;

const int kViewAndControl = 1, kControlOnly = 2;

const char kPage[] =
    "<html><body style='margin:0'><div style='height:80px;background:#f00'>box</div><script>"
    "var log = [];"
    "function note(t) { log.push(t); }"
    "function mouse(e) { note(e.type + ' ' + e.clientX + ',' + e.clientY + ' b' + e.button); }"
    "document.addEventListener('mousedown', mouse);"
    "document.addEventListener('mouseup', mouse);"
    "document.addEventListener('click', mouse);"
    "window.invokeMethod = function(m, f, p, flag) { note('invoke ' + m + '|' + f + '|' + p + '|' + flag);"
    "  return 'ok'; };"
    "function takeLog(a) { var s = log.join(';'); log = []; return s; }"
    // A timer of `ms` page milliseconds; the page also watches that its clocks never go back.
    "var timer = null;"
    "function startTimer(ms) { var d0 = Date.now(), p0 = performance.now(), lastD = d0, lastP = p0, back = 0;"
    "  var watch = setInterval(function() { var d = Date.now(), p = performance.now();"
    "    if (d < lastD || p < lastP) back++; lastD = d; lastP = p; }, 5);"
    "  timer = null;"
    "  setTimeout(function() { clearInterval(watch);"
    "    timer = (Date.now() - d0) + ' ' + Math.round(performance.now() - p0) + ' ' + back; }, Number(ms));"
    "  return 'started'; }"
    "function timerResult(a) { return timer === null ? '' : timer; }"
    "</script></body></html>";

// The host side of the test: the engine, the two browsers and their registries.
class ClientCalls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    views_ = new FakeBrowsers;
    controls_ = new FakeBrowsers;
    views_->track(kViewAndControl);
    controls_->track(kViewAndControl);
    controls_->track(kControlOnly);
    zolv::setViewLookup(views_);
    zolv::setControlLookup(controls_);
    app_ = new ClientApp(&makePageDelegates);
    app_->AddRef();
    CefSettings s;
    s.browser_subprocess_path = tessark_test::binFolder() + L"\\render.exe";
    ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), s, app_, nullptr));

    parent_ = CreateWindowExW(0, L"STATIC", L"calls", WS_POPUP | WS_VISIBLE, 1500, 100, 200, 120, nullptr, nullptr,
                              nullptr, nullptr);
    const std::string url = tessark_test::fileUrl(
        tessark_test::writePage(tessark_test::tempFolder(L"tessark_client_calls_"), L"calls.html", kPage));
    for (CefRefPtr<ClientHandler>* h : {&first_, &second_}) {
      *h = new ClientHandler;
      CefWindowInfo info;
      info.SetAsChild(parent_, RECT{0, 0, 200, 120});
      ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, h->get(), url, CefBrowserSettings(), nullptr));
      ASSERT_TRUE(pumpUntil([&] { return (*h)->currentBrowser() != nullptr; })) << "no browser";
    }
    ASSERT_EQ(kViewAndControl, first_->currentBrowserId());
    ASSERT_EQ(kControlOnly, second_->currentBrowserId());
    ASSERT_TRUE(pumpUntil([] { return views_->unitOf(kViewAndControl) > 0 && controls_->unitOf(kControlOnly) > 0; }))
        << "the page processes did not register their browsers";
    std::string loaded;
    ASSERT_TRUE(pumpUntil([&] { return (loaded = call("takeLog")) == "ok:"; })) << "the page did not load: " << loaded;
  }

  static void TearDownTestSuite() {
    for (CefRefPtr<ClientHandler>* h : {&first_, &second_})
      if (*h && (*h)->currentBrowser()) (*h)->currentBrowser()->GetHost()->CloseBrowser(true);
    pumpUntil([] { return YrqTestPageProcessCount() == 0; });
    first_ = second_ = nullptr;
    DestroyWindow(parent_);
    CefShutdown();
    zolv::setViewLookup(nullptr);
    zolv::setControlLookup(nullptr);
  }

  // A page function of browser 1 through ClientHandler::callJSMethod: "ok:" and the
  // result, or "failed".
  static std::string call(const char* function, const char* argument = "") {
    atl::CStringW result;
    if (!first_->callJSMethod(function, argument, nullptr, &result)) return "failed";
    const std::wstring text = result.str();
    return "ok:" + CefString(text).ToString();
  }

  static FakeBrowsers* views_;
  static FakeBrowsers* controls_;
  static ClientApp* app_;
  static HWND parent_;
  static CefRefPtr<ClientHandler> first_, second_;
};

FakeBrowsers* ClientCalls::views_ = nullptr;
FakeBrowsers* ClientCalls::controls_ = nullptr;
ClientApp* ClientCalls::app_ = nullptr;
HWND ClientCalls::parent_ = nullptr;
CefRefPtr<ClientHandler> ClientCalls::first_;
CefRefPtr<ClientHandler> ClientCalls::second_;

TEST_F(ClientCalls, TwoWayCallsReachViewsOnlyAndNeedABrowser) {
  atl::CStringW result(L"kept");
  std::wstring value = L"kept";
  // A web control's client: nothing is sent, the result stays.
  EXPECT_FALSE(second_->callJSMethod("takeLog", "", nullptr, &result));
  EXPECT_FALSE(second_->invokedJSMethod("M", "f", "", &result, nullptr, false));
  EXPECT_FALSE(second_->queryElementAttrib(1, 1, 1, 1, &value));
  EXPECT_EQ(L"kept", std::wstring(result.chars()));
  EXPECT_EQ(L"kept", value);

  // A client whose browser does not exist: every call answers at once, nothing is sent.
  CefRefPtr<ClientHandler> none(new ClientHandler);
  YrqTestClearCalls();
  EXPECT_FALSE(none->callJSMethod("takeLog", "", nullptr, &result));
  EXPECT_FALSE(none->invokedJSMethod("M", "f", "", &result, nullptr, false));
  EXPECT_FALSE(none->queryElementAttrib(1, 1, 1, 1, &value));
  EXPECT_FALSE(none->asyncInvokedJSMethod("M", "f", "", nullptr, false));
  none->AdjustRenderSpeed(2.0);
  none->SendMouseClickEvent(WM_LBUTTONDOWN, 0, 0);
  std::string calls;
  for (const YrqCall& c : YrqTestCalls()) calls += c.name + "(" + c.args + ") ";
  EXPECT_EQ("", calls) << "a client without a browser reached the engine";

  // Null texts are refused without a call.
  EXPECT_FALSE(first_->callJSMethod(nullptr, "", nullptr, &result));
  EXPECT_FALSE(first_->callJSMethod("takeLog", nullptr, nullptr, &result));
  EXPECT_FALSE(first_->invokedJSMethod("M", nullptr, "", &result, nullptr, false));
  EXPECT_FALSE(first_->asyncInvokedJSMethod(nullptr, "f", "", nullptr, false));
  EXPECT_EQ(L"kept", std::wstring(result.chars()));

  // A view's page answers; a missing result object is allowed.
  EXPECT_TRUE(first_->invokedJSMethod("Mod", "fn", "", nullptr, nullptr, true));
  EXPECT_TRUE(first_->invokedJSMethod("Mod", "fn", "", &result, nullptr, false));
  EXPECT_EQ(L"ok", std::wstring(result.chars()));
  // The hit test before the document is complete: true and an empty value.
  EXPECT_TRUE(first_->queryElementAttrib(5, 5, 1505, 105, &value));
  EXPECT_EQ(L"", value);
  EXPECT_EQ("ok:invoke Mod|fn||true;invoke Mod|fn||false", call("takeLog"));
}

TEST_F(ClientCalls, OneWayInvokeReachesAControlsPage) {
  // Answered before the page has run anything; a null frame name is the main frame.
  EXPECT_TRUE(first_->asyncInvokedJSMethod("Async", "go", "", nullptr, false));
  EXPECT_TRUE(first_->asyncInvokedJSMethod("Async", "go", "O'Brien", "", true));
  EXPECT_TRUE(second_->asyncInvokedJSMethod("Async", "go", "p", nullptr, true));
  std::string seen;
  ASSERT_TRUE(pumpUntil(
      [&] {
        seen += call("takeLog").substr(3);
        return seen.find("O'Brien") != std::string::npos;
      },
      5000))
      << seen;
  EXPECT_EQ("invoke Async|go||false;invoke Async|go|O'Brien|true", seen);
}

TEST_F(ClientCalls, MouseClickReachesThePageAtThePoint) {
  struct Case {
    UINT message;
    DWORD first, second;  // y from the high half of first, x from the low half of second
    const char* seen;
  };
  const DWORD packed = MAKELONG(30, 12);
  const Case cases[] = {
      {WM_LBUTTONDOWN, packed, packed, "mousedown 30,12 b0"},
      {WM_LBUTTONUP, packed, packed, "mouseup 30,12 b0;click 30,12 b0"},
      {WM_RBUTTONDOWN, MAKELONG(999, 40), MAKELONG(50, 777), "mousedown 50,40 b2"},
      {WM_RBUTTONUP, packed, packed, "mouseup 30,12 b2"},
      {WM_MBUTTONDOWN, packed, packed, "mousedown 30,12 b1"},
      {WM_MBUTTONUP, packed, packed, "mouseup 30,12 b1"},
      // A double click is a left release with one click.
      {WM_LBUTTONDBLCLK, packed, packed, "mouseup 30,12 b0;click 30,12 b0"},
  };
  call("takeLog");
  for (const Case& c : cases) {
    YrqTestClearCalls();
    first_->SendMouseClickEvent(c.message, c.first, c.second);
    std::string seen;
    EXPECT_TRUE(pumpUntil(
        [&] {
          seen += call("takeLog").substr(3);
          return seen.size() >= strlen(c.seen);
        },
        3000))
        << c.message;
    EXPECT_EQ(c.seen, seen) << std::hex << c.message;
    const std::vector<YrqCall> sent = YrqTestCallsNamed("CefBrowserHost::SendMouseClickEvent");
    ASSERT_EQ(1u, sent.size());
    EXPECT_NE(std::string::npos, sent[0].args.find(",1")) << "click count: " << sent[0].args;
  }
}

// Bytes at the entry of kernel32's GetTickCount (with the hot-patch pad before it) in a
// page process, to see whether its clock is hooked there.
std::string tickEntryIn(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_VM_READ, FALSE, pid);
  if (!process) return "<no process>";
  const uintptr_t entry =
      reinterpret_cast<uintptr_t>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount"));
  char entryBytes[12] = {};
  SIZE_T got = 0;
  ReadProcessMemory(process, reinterpret_cast<LPCVOID>(entry - 5), entryBytes, sizeof entryBytes, &got);
  CloseHandle(process);
  return std::string(entryBytes, got);
}

TEST_F(ClientCalls, RenderSpeedScalesThePageProcessClocks) {
  const DWORD pid = YrqTestPageProcessId(kViewAndControl);
  ASSERT_NE(0u, pid);
  const std::string unhooked = tickEntryIn(pid);

  // A factor near 1 as the first one attaches nothing; a view-only client sends nothing.
  first_->AdjustRenderSpeed(1.005);
  call("takeLog");  // one-way requests are served in order before this call's
  EXPECT_EQ(unhooked, tickEntryIn(pid));

  first_->AdjustRenderSpeed(2.0);
  call("takeLog");
  EXPECT_NE(unhooked, tickEntryIn(pid)) << "the page process's GetTickCount was not hooked";
  // Another page process keeps its real clocks.
  EXPECT_EQ(unhooked, tickEntryIn(YrqTestPageProcessId(kControlOnly)));

  // A timer of 2000 page ms fires after about 1000 real ms, and never before; at real
  // speed it could not fire before 2000 ms, however loaded the machine. Date and
  // performance.now see the page's 2000 ms, and neither goes back. The host's interval
  // encloses the page's, so the page can see at most twice the host's time.
  const DWORD start = GetTickCount();
  ASSERT_EQ("ok:started", call("startTimer", "2000"));
  std::string timer;
  ASSERT_TRUE(pumpUntil(
      [&] {
        timer = call("timerResult").substr(3);
        return !timer.empty();
      },
      15000));
  const DWORD real = GetTickCount() - start;
  EXPECT_GE(real, 950u);
  EXPECT_LT(real, 1950u) << "the page's timer ran at real speed";
  int dateMs = 0, perfMs = 0, back = -1;
  ASSERT_EQ(3, sscanf(timer.c_str(), "%d %d %d", &dateMs, &perfMs, &back)) << timer;
  // The timer and the two readings come from different clocks, each scaled from its own
  // base; a few ms of rounding between them is not a fault.
  const int most = static_cast<int>(2 * real) + 40;
  EXPECT_GE(dateMs, 1980);
  EXPECT_LE(dateMs, most);
  EXPECT_GE(perfMs, 1980);
  EXPECT_LE(perfMs, most);
  EXPECT_EQ(0, back);
}

}  // namespace
