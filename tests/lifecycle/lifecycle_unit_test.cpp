// The application object's fan-out to the render delegates, its global pointer, the host
// tables as the library's callers see them, and the settings taken from switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/client_app.h"
#include "app/render_delegate.h"
#include "handlers/response_ui.h"
#include "ipc/engines/browser_lookup.h"
#include "lifecycle/command_line.h"
#include "hosttables/host_tables.h"
#include "lifecycle/library_settings.h"
#include "lifecycle/process_values.h"
#include "pagebridge/make_render_delegates.h"

namespace {

// An empty handler is enough here, because the tests only check whether the application object
// returns one.
class Load : public CefLoadHandler {
  IMPLEMENT_REFCOUNTING(Load);
};

// Answers with its configured answer and load handler, and notes each call in a shared log.
class Delegate : public ClientApp::RenderDelegate {
 public:
  explicit Delegate(std::vector<std::string>* log) : log_(log) {}
  // Kept apart from the constructor because a delegate's name depends on its address relative to
  // the other one, which is known only once both exist.
  void configure(std::string name, bool answer, bool loads) {
    name_ = name;
    answer_ = answer;
    load_ = loads ? new Load : nullptr;
  }
  // The name is logged even when the answer is null, so the log shows who was asked and not who
  // had a handler.
  CefRefPtr<CefLoadHandler> GetLoadHandler(CefRefPtr<ClientApp>) override {
    log_->push_back(name_);
    return load_;
  }
  bool OnProcessMessageReceived(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser>, CefProcessId,
                                CefRefPtr<CefProcessMessage>) override {
    return note();
  }
  bool OnProcessMessageNotice(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser>, int, int) override { return note(); }
  // The configured answer is dropped here, so a delegate set to true can still show that a
  // notification carries on past it.
  void OnWebKitInitialized(CefRefPtr<ClientApp>) override { note(); }

 private:
  bool note() {
    log_->push_back(name_);
    return answer_;
  }
  std::string name_;
  bool answer_ = false;
  CefRefPtr<CefLoadHandler> load_;
  // Borrowed from the Pair and shared by both delegates, so a single list records the order of
  // calls across them.
  std::vector<std::string>* log_;
};

// Two delegates; "first" is the one the set orders first (the lower address).
struct Pair {
  CefRefPtr<ClientApp> app = new ClientApp(&makePageDelegates);
  std::vector<std::string> log;
  Pair(bool firstAnswer, bool secondAnswer, bool firstLoads, bool secondLoads) {
    CefRefPtr<Delegate> a = new Delegate(&log);
    CefRefPtr<Delegate> b = new Delegate(&log);
    if (b.get() < a.get()) a.swap(b);
    a->configure("first", firstAnswer, firstLoads);
    b->configure("second", secondAnswer, secondLoads);
    app->addRenderDelegate(b.get());
    app->addRenderDelegate(a.get());
  }
  std::string calls() const {
    std::string s;
    for (auto& n : log) s += (s.empty() ? "" : ",") + n;
    return s;
  }
};

struct AnswerCase {
  bool first, second;
  bool result;
  const char* asked;
};

// With answers false and true, the first delegate is logged and declines, the second is logged and
// accepts, so the log is "first,second" and the result true. With true and true the log ends at
// "first", which shows that the second was never asked.
TEST(ClientAppFanOut, FirstTrueAnswerStopsTheAsking) {
  const AnswerCase cases[] = {
      {false, true, true, "first,second"},
      {true, true, true, "first"},
      {true, false, true, "first"},
      {false, false, false, "first,second"},
  };
  for (const AnswerCase& c : cases) {
    Pair received(c.first, c.second, false, false);
    EXPECT_EQ(received.app->OnProcessMessageReceived(nullptr, PID_BROWSER, nullptr), c.result);
    EXPECT_EQ(received.calls(), c.asked);
    // A new Pair starts with an empty log; reusing the earlier one would add these calls to those
    // already recorded.
    Pair notice(c.first, c.second, false, false);
    EXPECT_EQ(notice.app->OnProcessMessageNotice(nullptr, 1, 2), c.result);
    EXPECT_EQ(notice.calls(), c.asked);
  }
}

TEST(ClientAppFanOut, NotificationsReachEveryDelegate) {
  // Both would answer true, which ends the asking for messages after the first delegate; here the
  // second must still be logged.
  Pair p(true, true, false, false);
  p.app->OnWebKitInitialized();
  EXPECT_EQ(p.calls(), "first,second");
}

TEST(ClientAppFanOut, LoadHandlerOfTheFirstDelegateThatHasOne) {
  // The first delegate is asked and returns null, so the search goes on to the second.
  Pair secondOnly(false, false, false, true);
  CefRefPtr<CefLoadHandler> h = secondOnly.app->GetLoadHandler();
  EXPECT_TRUE(h.get());
  EXPECT_EQ(secondOnly.calls(), "first,second");
  Pair both(false, false, true, true);
  EXPECT_TRUE(both.app->GetLoadHandler().get());
  EXPECT_EQ(both.calls(), "first");
  Pair none(false, false, false, false);
  EXPECT_FALSE(none.app->GetLoadHandler().get());
}

TEST(ClientAppFanOut, WithoutDelegatesEveryAnswerIsFalse) {
  CefRefPtr<ClientApp> app = new ClientApp(&makePageDelegates);
  bool handled = false;
  EXPECT_FALSE(app->OnProcessMessageReceived(nullptr, PID_RENDERER, nullptr));
  EXPECT_FALSE(app->OnProcessMessageRequest(nullptr, 0, nullptr, nullptr, handled));
  EXPECT_FALSE(app->OnProcessMessageReply(nullptr, 0, 1, true, nullptr));
  EXPECT_FALSE(app->OnBeforeNavigation(nullptr, nullptr, nullptr, NAVIGATION_OTHER, false));
  EXPECT_FALSE(app->GetLoadHandler().get());
}

TEST(ClientAppGlobal, NewestObjectUntilItIsGone) {
  CefRefPtr<ClientApp> first = new ClientApp(&makePageDelegates);
  EXPECT_EQ(clientApp, first.get());
  {
    CefRefPtr<ClientApp> second = new ClientApp(&makePageDelegates);
    EXPECT_EQ(clientApp, second.get());
    // Each keeps call engines of its own.
    EXPECT_NE(first->getUIThreadCombin().get(), second->getUIThreadCombin().get());
    EXPECT_EQ(getRenderThreadCombin().get(), second->getRenderThreadCombin().get());
  }
  EXPECT_EQ(clientApp, nullptr);  // no dangling pointer to the released object
  EXPECT_FALSE(getUIThreadCombin().get());
}

// The host's answers of two table generations, to tell which table a request reached.
const wchar_t* __stdcall attributeOfFirst(int) { return L"first table"; }
const wchar_t* __stdcall attributeOfSecond(int) { return L"second table"; }
const wchar_t* __stdcall echoOfFirst(int*, const std::wstring*, const std::wstring*, const std::wstring*, int) {
  return L"first echo";
}
const wchar_t* __stdcall echoOfSecond(int*, const std::wstring*, const std::wstring*, const std::wstring*, int) {
  return L"second echo";
}

// Web controls of the host: browser 7 alone.
class OneControl : public zolv::BrowserLookup {
 public:
  bool findBrowser(int32_t id, CefRefPtr<CefBrowser>*, int* unitId) override {
    if (unitId) *unitId = 0;
    return id == 7;
  }
};

// Dispatches a page's request through the host's request table; the reply's text, or
// "refused".
std::string answerOf(ResponseUI& table, const char* name, int browserId, bool methodCall) {
  auto request = std::make_shared<zolv::Instruct>();
  request->setName(name);
  request->browserId = browserId;
  if (methodCall) {
    for (const wchar_t* v : {L"module", L"method", L"params"}) request->values.appendWString(v);
    request->values.appendInt(0);
  } else {
    request->values.appendInt(2);
  }
  auto reply = std::make_shared<zolv::Instruct>();
  zolv::ResolvedBrowser target;
  zolv::resolveHostBrowser(browserId, &target);
  if (!table.dispatch(target, request, reply)) return "refused";
  return reply->values.empty() ? "" : CefString(std::wstring(reply->values.getWString(0))).ToString();
}

// The tables are read at each use: a table the host hands over after the request table
// was made is the one a later page request reaches, and a table taken back is skipped.
TEST(HostTables, ReadAtEachUse) {
  WindowCallbacks a = {}, b = {};
  a.getSoftwareAttribute = attributeOfFirst;
  b.getSoftwareAttribute = attributeOfSecond;
  EchoCallbacks e = {}, f = {};
  e.invokeMethod = echoOfFirst;
  f.invokeMethod = echoOfSecond;
  OneControl controls;
  zolv::setControlLookup(&controls);
  EXPECT_EQ(windowCallbacks, nullptr);
  InitVorn(&a);
  InitEchoFn(&e);
  EXPECT_EQ(windowCallbacks, &a);
  ResponseUI table;  // made once, as at start-up
  EXPECT_EQ(answerOf(table, "getSoftwareAttribute", 7, false), "first table");
  EXPECT_EQ(answerOf(table, "invokeMethod", 7, true), "first echo");

  InitVorn(&b);
  InitEchoFn(&f);
  EXPECT_EQ(answerOf(table, "getSoftwareAttribute", 7, false), "second table");
  EXPECT_EQ(answerOf(table, "invokeMethod", 7, true), "second echo");
  EXPECT_EQ(answerOf(table, "invokeMethod", 8, true), "refused") << "no control of that id";

  InitVorn(nullptr);
  EXPECT_EQ(windowCallbacks, nullptr);
  EXPECT_EQ(answerOf(table, "getSoftwareAttribute", 7, false), "refused");
  EXPECT_EQ(answerOf(table, "invokeMethod", 7, true), "second echo");
  InitEchoFn(nullptr);
  EXPECT_EQ(answerOf(table, "invokeMethod", 7, true), "refused");
  zolv::setControlLookup(nullptr);
}

// Replaces the command line that the settings functions read.
void useCommandLine(const wchar_t* text) {
  // Null stands for a process without a command line. The pointer is global, so the tests that set
  // it finish with this call to keep their switches from reaching later tests.
  if (!text) {
    commandLine = nullptr;
    return;
  }
  commandLine = CefCommandLine::CreateCommandLine();
  commandLine->InitFromString(text);
}

// Leading digits count and the rest is ignored, so "12fps" gives 12, while "fast" or a missing
// value gives 0. The preset 7 tells a rate that was written as 0 from one that was never touched.
TEST(SettingsFromSwitches, FrameRateReadAsAtoiWould) {
  const struct {
    const wchar_t* line;
    int rate;
  } cases[] = {
      {L"host.exe --off-screen-frame-rate=45", 45},
      {L"host.exe --off-screen-frame-rate=12fps", 12},
      {L"host.exe --off-screen-frame-rate=fast", 0},
      {L"host.exe --off-screen-frame-rate", 0},
      {L"host.exe --other", 7},  // absent: untouched
      {nullptr, 7},              // no command line: untouched
  };
  for (const auto& c : cases) {
    useCommandLine(c.line);
    CefBrowserSettings s;
    s.windowless_frame_rate = 7;
    fillBrowserSettings(s);
    EXPECT_EQ(s.windowless_frame_rate, c.rate) << (c.line ? CefString(c.line).ToString() : "none");
  }
  useCommandLine(nullptr);
}

TEST(SettingsFromSwitches, EngineSettingsFromTheThreeSwitches) {
  useCommandLine(nullptr);
  CefSettings untouched;
  untouched.windowless_rendering_enabled = 1;
  untouched.cache_path = "kept";
  fillSettings(untouched);
  EXPECT_EQ(untouched.cache_path.ToString(), "kept");

  useCommandLine(L"host.exe --multi-threaded-message-loop --cache-path=D:\\c");
  CefSettings s;
  fillSettings(s);
  EXPECT_EQ(s.multi_threaded_message_loop, 1);  // InitBrowser overrides it afterwards
  EXPECT_EQ(s.cache_path.ToString(), "D:\\c");
  EXPECT_EQ(getCommandLine().get(), commandLine.get());
  useCommandLine(nullptr);
}

// The windowless flag is set by its switch and otherwise left as it was, whichever way
// it was preset.
TEST(SettingsFromSwitches, WindowlessFlagOnlyFromItsSwitch) {
  const struct {
    const wchar_t* line;
    int preset, result;
  } cases[] = {
      {L"host.exe --off-screen-rendering-enabled", 0, 1},
      {L"host.exe --off-screen-rendering-enabled", 1, 1},
      {L"host.exe --cache-path=D:\\c", 0, 0},
      {L"host.exe --cache-path=D:\\c", 1, 1},
      {L"host.exe", 0, 0},
  };
  for (const auto& c : cases) {
    useCommandLine(c.line);
    CefSettings s;
    s.windowless_rendering_enabled = c.preset;
    fillSettings(s);
    EXPECT_EQ(s.windowless_rendering_enabled, c.result) << CefString(c.line).ToString() << ", preset " << c.preset;
  }
  useCommandLine(nullptr);
}

TEST(LibrarySettings, LogFileNameIsBounded) {
  EXPECT_EQ(engineLogFile(L"C:\\a\\cache"), L"C:\\a\\cache\\debug.log");
  EXPECT_EQ(engineLogFile(L""), L"\\debug.log");  // the folder lookup failed
  // The folder alone already takes up kLogFileChars characters, so nothing is left for the file
  // name, and the result is empty instead of a cut path.
  EXPECT_EQ(engineLogFile(std::wstring(kLogFileChars, L'x')), L"");
  CefSettings s;
  // Neither string names a page-process file, so the engine is set to run as a single process.
  fillLibrarySettings(s, L"", L"");
  EXPECT_TRUE(s.cache_path.empty());
  EXPECT_EQ(s.log_file.ToString(), "\\debug.log");
  EXPECT_EQ(s.single_process, 1);
}

}  // namespace
