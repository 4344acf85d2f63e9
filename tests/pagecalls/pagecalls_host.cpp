// A host built against tessark.h (and the platform's wide string class) that calls into
// the page of a web view whose page process is render.exe, and writes what it saw as
// key=value lines to <report>.
//
//   pagecalls_host <report> calls             callJSMethod, invokedJSMethod, QueryNodeAttrib
//   pagecalls_host <report> closing <how>     the page asks the host to close its window
//                                             while the host waits in callJSMethod; the
//                                             host's closeWindow does <how>: destroy,
//                                             wmclose or closewebview (destroy: the
//                                             browser stays, the host quits the loop)
//   pagecalls_host <report> killed            the page process dies while the host waits
//                                             in callJSMethod; a new view then answers
//   pagecalls_host <report> big               1 MiB each way through callJSMethod and
//                                             through the page's nativeapp.invokeMethod
//   pagecalls_host <report> quit-in-call      the host quits its loop and shuts down while
//                                             the page waits in nativeapp.invokeMethod
//   pagecalls_host <report> quit-starting     the host shuts down while the page process
//                                             is still starting
//   pagecalls_host <report> hold              the host's invokeMethod reports the page
//                                             process and never returns (the test kills
//                                             the host there)
//
// Every mode but the last two ends its loop by closing its last view; a bound quits it
// otherwise and says so.
#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "../support/page_file.h"
#include "../support/report_file.h"
#include "../support/step_loop.h"
#include "platform/atl/cstringw.h"
#include "tessark.h"
#include "yrq_engine.h"
#include "yrq_test.h"
#include "pagecalls_host_report.h"

namespace {

namespace key = pagecalls_host_report;

const DWORD kBoundMs = 30000;
const UINT kTimerMs = 20;
const int kViewX = 1400, kViewY = 400, kViewW = 200, kViewH = 120;

std::map<std::string, std::string> report;
std::wstring reportPath;

// UTF-8, with line breaks written as \n so that a value stays on its line.
std::string text(const std::wstring& w) {
  std::string s = CefString(w).ToString(), out;
  for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}
std::string text(const atl::CStringW& s) { return text(std::wstring(s.chars(), s.length())); }

std::wstring tempPath(const wchar_t* name) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  return std::wstring(tmp) + name;
}

std::string writePage(const wchar_t* name, const std::string& html) {
  const std::wstring path = tempPath(name);
  std::ofstream(path.c_str(), std::ios::binary) << html;
  return tessark_test::fileUrl(path);
}

// The report as it stands, replaced whole so that a reader never sees half of it.
void writeReportNow() {
  const std::wstring part = reportPath + L".part";
  tessark_test::writeReportFile(part, report);
  MoveFileExW(part.c_str(), reportPath.c_str(), MOVEFILE_REPLACE_EXISTING);
}

int createdCount = 0;
std::map<HWND, int> browserIds;  // from the created notices
void __stdcall onBrowserCreated(HWND*, HWND* window, int*, int* id) {
  ++createdCount;
  browserIds[*window] = *id;
}
void __stdcall onBrowserClosed(int*) {}
EchoCallbacks echo = {};

void __stdcall onMainFrameLoaded(HWND*) {}
void __stdcall onFrameLoaded(HWND*, const wchar_t*, const wchar_t*) {}
const wchar_t* __stdcall getInjectJS(HWND*, const wchar_t*, const wchar_t*) { return nullptr; }
void __stdcall onPopup(HWND*, const wchar_t*, const wchar_t*) {}
std::function<const wchar_t*(HWND, const std::wstring&, const std::wstring&, const std::wstring&, int)> invokeAction;
const wchar_t* __stdcall invokeMethod(HWND window, const std::wstring* module, const std::wstring* method,
                                      const std::wstring* params, int flag) {
  return invokeAction ? invokeAction(window, *module, *method, *params, flag) : L"";
}
std::function<void(HWND)> closeWindowAction;
int closeWindowCalls = 0;
void __stdcall closeWindow(HWND window) {
  ++closeWindowCalls;
  if (closeWindowAction) closeWindowAction(window);
}
WindowCallbacks windows = {};

// A timer of a host window drives every mode; step() answers true when it is done.
std::function<bool()>& step = tessark_test::stepLoop().step;

void runLoop() { tessark_test::runStepLoop(report, kBoundMs, kTimerMs, L"PageCallsTestHost"); }

HWND openView(const std::string& url) {
  const std::wstring wurl = CefString(url).ToWString();
  HWND view = CreateWebView(kViewX, kViewY, kViewW, kViewH, wurl.c_str(), 255, true, false);
  ShowWindow(view, SW_SHOWNOACTIVATE);
  return view;
}

// "1|text" or "0|text" for a call and what its result object holds afterwards.
std::string outcome(bool ok, const atl::CStringW& result) { return std::string(ok ? "1|" : "0|") + text(result); }

const char kSidePage[] =
    "<html><body><script>"
    "window.invokeMethod = function(m, f, p, flag) { return 'side:' + m + '|' + p; };"
    "function echo(a) { return 'side:' + a; }"
    "</script></body></html>";

const char kMainPage[] =
    "<html><body style='margin:0'>"
    "<div data-nc='caption' style='height:30px'>bar</div>"
    "<div data-nc='inputUrl' style='height:30px'>url</div>"
    "<script>"
    "var nc = 0, alerts = 0;"
    "function alert(v) { alerts++; }"
    "window.invokeMethod = function(m, f, p, flag) {"
    "  if (m == 'UI' && f == 'NCMouseDown') { nc++; return ''; }"
    "  if (m == 'Num') return eval(f);"
    "  if (m == 'Boom') throw new Error('boom');"
    "  return 'main:' + m + '|' + f + '|' + p + '|' + flag; };"
    "function echo(a) { return 'main:' + a; }"
    "function num(a) { return 7; }"
    "function boom(a) { throw new Error(a); }"
    "function ncCount(a) { return '' + nc; }"
    "function alertCount(a) { return '' + alerts; }"
    "</script><iframe name='side' src='tessark_pagecalls_side.html'></iframe></body></html>";

void modeCalls() {
  writePage(L"tessark_pagecalls_side.html", kSidePage);
  HWND view = openView(writePage(L"tessark_pagecalls_main.html", kMainPage));
  report[key::kView] = std::to_string(reinterpret_cast<uintptr_t>(view));
  step = [=] {
    // The page has registered and both frames are there.
    atl::CStringW probe;
    if (!callJSMethod(view, "echo", "x", "side", &probe)) return false;

    const std::string quoted = "O'Brien \xE4\xB8\xAD\xE6\x96\x87\n2";
    struct Case {
      const char* key;
      std::function<bool(atl::CStringW*)> call;
    };
    const Case cases[] = {
        {"js_main", [&](atl::CStringW* r) { return callJSMethod(view, "echo", quoted.c_str(), nullptr, r); }},
        {"js_main_empty_frame", [&](atl::CStringW* r) { return callJSMethod(view, "echo", "a", "", r); }},
        {"js_side", [&](atl::CStringW* r) { return callJSMethod(view, "echo", quoted.c_str(), "side", r); }},
        {"js_number", [&](atl::CStringW* r) { return callJSMethod(view, "num", "", nullptr, r); }},
        {"js_throws", [&](atl::CStringW* r) { return callJSMethod(view, "boom", "x", nullptr, r); }},
        {"js_unknown_function", [&](atl::CStringW* r) { return callJSMethod(view, "missing", "x", nullptr, r); }},
        {"js_unknown_frame", [&](atl::CStringW* r) { return callJSMethod(view, "echo", "x", "nosuch", r); }},
        {"js_null_function", [&](atl::CStringW* r) { return callJSMethod(view, nullptr, "x", nullptr, r); }},
        // The function name is an expression, as hosts have it.
        {"js_expression",
         [&](atl::CStringW* r) { return callJSMethod(view, "(function(a){return a+'!';})", "z", nullptr, r); }},
        {"inv_eval", [&](atl::CStringW* r) { return invokedJSMethod(view, "Dlg", "ok", "", r, nullptr, false); }},
        {"inv_params",
         [&](atl::CStringW* r) { return invokedJSMethod(view, "Dlg", "ok", quoted.c_str(), r, nullptr, true); }},
        {"inv_side", [&](atl::CStringW* r) { return invokedJSMethod(view, "It's", "ok", "", r, "side", false); }},
        // A backslash at the end of an argument is text, not an escape of its quote.
        {"js_backslash", [&](atl::CStringW* r) { return callJSMethod(view, "echo", "C:\\dir\\", nullptr, r); }},
        {"inv_backslash",
         [&](atl::CStringW* r) { return invokedJSMethod(view, "x\\", "+alert(1));//", "", r, nullptr, false); }},
        // Numbers the page function gives back, as the host reads them.
        {"num_int", [&](atl::CStringW* r) { return invokedJSMethod(view, "Num", "1234567", "", r, nullptr, false); }},
        {"num_float_int",
         [&](atl::CStringW* r) { return invokedJSMethod(view, "Num", "16777217", "", r, nullptr, false); }},
        {"num_tenth", [&](atl::CStringW* r) { return invokedJSMethod(view, "Num", "0.1", "", r, nullptr, false); }},
        {"num_small", [&](atl::CStringW* r) { return invokedJSMethod(view, "Num", "-2.5", "", r, nullptr, false); }},
        {"num_third", [&](atl::CStringW* r) { return invokedJSMethod(view, "Num", "1/3", "", r, nullptr, false); }},
        {"inv_throws", [&](atl::CStringW* r) { return invokedJSMethod(view, "Boom", "x", "p", r, nullptr, true); }},
        {"inv_unknown_frame",
         [&](atl::CStringW* r) { return invokedJSMethod(view, "Dlg", "ok", "", r, "nosuch", false); }},
        {"nonview_js",
         [&](atl::CStringW* r) {
           HWND none = GetDesktopWindow();
           return callJSMethod(none, "echo", "x", nullptr, r);
         }},
        {"nonview_inv",
         [&](atl::CStringW* r) {
           HWND none = nullptr;
           return invokedJSMethod(none, "Dlg", "ok", "", r, nullptr, false);
         }},
    };
    for (const Case& c : cases) {
      atl::CStringW result(L"before");
      report[c.key] = outcome(c.call(&result), result);
    }
    // No result object: the call still answers.
    report[key::kJsNoResult] = callJSMethod(view, "echo", "a", nullptr, nullptr) ? "1" : "0";
    // The host's string shares its block with a copy: the copy keeps its text.
    atl::CStringW shared(L"shared");
    atl::CStringW copy(shared);
    const bool ok = callJSMethod(view, "echo", "new", nullptr, &shared);
    report[key::kJsShared] = outcome(ok, shared) + "|" + text(copy);

    // The element under a client point of the view.
    struct Query {
      const char* key;
      int x, y, chars;
    };
    const Query queries[] = {{"q_caption", 5, 5, 64},
                             {"q_input", 5, 40, 64},
                             {"q_cut", 5, 40, 4},
                             {"q_nothing", 5, 100, 64},
                             {"q_no_room", 5, 40, 0}};
    for (const Query& q : queries) {
      wchar_t out[64];
      wcscpy(out, L"untouched");
      const int unused = 0;
      const bool r = QueryNodeAttrib(view, q.x, q.y, unused, out, q.chars);
      report[q.key] = std::string(r ? "1|" : "0|") + text(std::wstring(out));
    }
    {
      wchar_t out[16] = L"untouched";
      HWND none = GetDesktopWindow();
      const int x = 5, y = 5, unused = 0, chars = 16;
      report[key::kQNonview] =
          std::string(QueryNodeAttrib(none, x, y, unused, out, chars) ? "1|" : "0|") + text(std::wstring(out));
    }
    atl::CStringW nc;
    callJSMethod(view, "ncCount", "", nullptr, &nc);
    report[key::kNcMouseDown] = text(nc);
    atl::CStringW alerts;
    callJSMethod(view, "alertCount", "", nullptr, &alerts);
    report[key::kAlertsRun] = text(alerts);
    CloseWebview(view);
    return true;
  };
}

// The page function the host calls asks the host to close the page's window and waits
// for it; the host's closeWindow closes the view inside the host's own wait.
const char kClosingPage[] =
    "<html><body><script>"
    "function closeMe(a) { nativeapp.closeWindow(); return 'after:' + a; }"
    "function echo(a) { return a; }"
    "</script></body></html>";

void modeClosing(const std::wstring& how) {
  windows.closeWindow = closeWindow;
  InitVorn(&windows);
  HWND view = openView(writePage(L"tessark_pagecalls_closing.html", kClosingPage));
  closeWindowAction = [how](HWND window) {
    report[key::kCloseWindowIsView] = std::to_string(reinterpret_cast<uintptr_t>(window));
    if (how == L"destroy")
      DestroyWindow(window);
    else if (how == L"wmclose")
      SendMessageW(window, WM_CLOSE, 0, 0);
    else if (how == L"closewebview")
      CloseWebview(window);
  };
  report[key::kView] = std::to_string(reinterpret_cast<uintptr_t>(view));
  step = [=] {
    atl::CStringW probe;
    if (!callJSMethod(view, "echo", "x", nullptr, &probe)) return false;
    atl::CStringW result(L"before");
    const bool ok = callJSMethod(view, "closeMe", "1", nullptr, &result);
    report[key::kCloseCall] = outcome(ok, result);
    report[key::kCloseWindowCalls] = std::to_string(closeWindowCalls);
    report[key::kWindowAfterCall] = IsWindow(view) ? "1" : "0";
    // Whatever is left of the view answers no more calls.
    atl::CStringW again(L"before");
    report[key::kCallAfterClose] = outcome(callJSMethod(view, "echo", "x", nullptr, &again), again);
    // A view window the host destroyed itself leaves its browser open: the host ends
    // the loop.
    if (how == L"destroy") QuitLoop();
    return true;
  };
}

// The page process of a view, by the browser id of its created notice.
DWORD pageProcessOf(HWND view) {
  const auto it = browserIds.find(view);
  return it == browserIds.end() ? 0 : YrqTestPageProcessId(it->second);
}

// Processes this host started that are still running.
int liveChildren() {
  int n = 0;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W pe = {};
  pe.dwSize = sizeof(pe);
  if (Process32FirstW(snap, &pe)) {
    do {
      if (pe.th32ParentProcessID == GetCurrentProcessId()) ++n;
    } while (Process32NextW(snap, &pe));
  }
  CloseHandle(snap);
  return n;
}

const char kEchoPage[] =
    "<html><body><script>"
    "function echo(a) { return 'main:' + a; }"
    "function spin(a) { for (;;) {} }"
    "</script></body></html>";

// The page process of the view is killed while the host waits in callJSMethod for a
// function that never returns. The call must fail soon after, the dead view must fail
// at once, and a view opened afterwards must answer.
void modeKilled() {
  const std::string url = writePage(L"tessark_pagecalls_killed.html", kEchoPage);
  HWND view = openView(url);
  HWND fresh = nullptr;
  int phase = 0;
  step = [=]() mutable {
    atl::CStringW probe;
    if (phase == 0) {
      if (!callJSMethod(view, "echo", "x", nullptr, &probe)) return false;
      const DWORD pid = pageProcessOf(view);
      report[key::kPageKnown] = pid ? "1" : "0";
      std::atomic<DWORD> killedAt{0};
      std::thread killer([&] {
        Sleep(500);  // the host is in its wait by now; the page spins for ever
        HANDLE page = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        if (!page) return;
        killedAt = GetTickCount();
        TerminateProcess(page, 9);
        WaitForSingleObject(page, 10000);
        CloseHandle(page);
      });
      atl::CStringW result(L"before");
      const bool ok = callJSMethod(view, "spin", "", nullptr, &result);
      const DWORD returnedAt = GetTickCount();
      killer.join();
      report[key::kKilledCall] = outcome(ok, result);
      report[key::kKilledCallAfterKillMs] = killedAt ? std::to_string(returnedAt - killedAt) : "no kill";
      const DWORD before = GetTickCount();
      atl::CStringW again(L"before");
      report[key::kDeadViewCall] = outcome(callJSMethod(view, "echo", "y", nullptr, &again), again);
      report[key::kDeadViewCallMs] = std::to_string(GetTickCount() - before);
      fresh = openView(url);
      phase = 1;
      return false;
    }
    if (!callJSMethod(fresh, "echo", "z", nullptr, &probe)) return false;
    report[key::kNewViewCall] = outcome(true, probe);
    report[key::kDeadViewStillWindow] = IsWindow(view) ? "1" : "0";
    CloseAllWebView();
    return true;
  };
}

// 1 MiB of UTF-8 in 32-byte blocks, each with its number, so that a lost, doubled or
// moved packet shows: "%08x|<two Chinese characters>|abcdefghijklmnop".
std::string bigText() {
  std::string s;
  s.reserve(1 << 20);
  for (unsigned i = 0; i < (1u << 20) / 32; ++i) {
    char head[16];
    wsprintfA(head, "%08x|", i);
    s += head;
    s += "\xE4\xB8\xAD\xE6\x96\x87|abcdefghijklmnop";
  }
  return s;
}

std::wstring upper(std::wstring w) {
  for (wchar_t& c : w)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return w;
}

// "ok:<length>" when the texts are equal, else where they first differ.
std::string compare(const std::wstring& got, const std::wstring& expected) {
  if (got == expected) return "ok:" + std::to_string(got.size());
  size_t i = 0;
  while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
  return "differ at " + std::to_string(i) + " of " + std::to_string(got.size()) + "/" + std::to_string(expected.size());
}

// The page builds the same blocks as bigText(), sends them to the host, checks the host's
// answer (the same text upper-cased) and tells the host what it found.
const char kBigPage[] =
    "<html><body><script>"
    "function blocks(n) { var parts = [];"
    "  for (var i = 0; i < n; i++) parts.push(('0000000' + i.toString(16)).slice(-8) + "
    "'|\\u4e2d\\u6587|abcdefghijklmnop');"
    "  return parts.join(''); }"
    "function up(a) { return a.toUpperCase(); }"
    "function send(n) { setTimeout(function() {"
    "  var s = blocks(+n);"
    "  var r = nativeapp.invokeMethod('big', 'echo', s, 7);"
    "  var u = s.toUpperCase(), v = 'ok:' + r.length;"
    "  if (r !== u) { var i = 0; while (i < r.length && r.charCodeAt(i) == u.charCodeAt(i)) i++;"
    "    v = 'differ at ' + i + ' of ' + r.length; }"
    "  nativeapp.invokeMethod('big', 'verdict', v, 0);"
    "}, 0); return 'sending'; }"
    "</script></body></html>";

void modeBig() {
  static const std::string text = bigText();
  static const std::wstring wide = CefString(text).ToWString();
  static const std::wstring answer = upper(wide);
  invokeAction = [](HWND, const std::wstring& module, const std::wstring& method, const std::wstring& params,
                    int flag) -> const wchar_t* {
    if (module != L"big") return L"";
    if (method == L"echo") {
      report[key::kInvokeParams] = compare(params, wide);
      report[key::kInvokeFlag] = std::to_string(flag);
      return answer.c_str();
    }
    report[key::kInvokeAnswerInPage] = CefString(params).ToString();
    return L"";
  };
  windows.invokeMethod = invokeMethod;
  InitVorn(&windows);
  HWND view = openView(writePage(L"tessark_pagecalls_big.html", kBigPage));
  int phase = 0;
  step = [=]() mutable {
    atl::CStringW result;
    if (phase == 0) {
      if (!callJSMethod(view, "up", "x", nullptr, &result)) return false;
      const bool ok = callJSMethod(view, "up", text.c_str(), nullptr, &result);
      report[key::kJsBig] =
          std::string(ok ? "1|" : "0|") + compare(std::wstring(result.chars(), result.length()), answer);
      callJSMethod(view, "send", std::to_string(text.size() / 32).c_str(), nullptr, &result);
      phase = 1;
      return false;
    }
    if (!report.count("invoke_answer_in_page")) return false;
    CloseWebview(view);
    return true;
  };
}

// The page calls the host again as soon as each call returns. The host quits its loop
// from the fifth call and shuts down after the page's next call has reached it: the page
// waits in that call while the engine shuts down.
const char kTickPage[] =
    "<html><body><script>"
    "function tick() { nativeapp.invokeMethod('tick', 'next', '', 0); setTimeout(tick, 0); }"
    "setTimeout(tick, 0);"
    "</script></body></html>";

void modeQuitInCall() {
  static int ticks = 0;
  invokeAction = [](HWND window, const std::wstring&, const std::wstring&, const std::wstring&, int) -> const wchar_t* {
    if (++ticks == 5) {
      report[key::kPagePid] = std::to_string(pageProcessOf(window));
      QuitLoop();
    }
    return L"";
  };
  windows.invokeMethod = invokeMethod;
  InitVorn(&windows);
  openView(writePage(L"tessark_pagecalls_ticks.html", kTickPage));
  step = [] { return false; };
  runLoop();
  report[key::kTicksInLoop] = std::to_string(ticks);
  Sleep(500);  // the next call arrives and is left waiting
  report[key::kTicksBeforeShutdown] = std::to_string(ticks);
}

// Quits as soon as the page process exists, long before it can have registered.
void modeQuitStarting() {
  HWND view = openView(writePage(L"tessark_pagecalls_starting.html", kEchoPage));
  // A thread of its own watches for the page process, so the loop is quit within a few
  // milliseconds of its start.
  std::thread watcher([] {
    for (const DWORD end = GetTickCount() + kBoundMs; GetTickCount() < end; Sleep(5)) {
      if (liveChildren() == 0) continue;
      QuitLoop();
      return;
    }
  });
  step = [] { return false; };
  runLoop();
  watcher.join();
  // The page cannot have registered, so no channel is bound and this fails at once.
  report[key::kAnsweredBeforeQuit] = callJSMethod(view, "echo", "x", nullptr, nullptr) ? "1" : "0";
}

// The page calls the host as it loads; the host reports its page process and stays in
// that call until it is killed.
const char kHoldPage[] =
    "<html><body><script>"
    "setTimeout(function() { nativeapp.invokeMethod('hold', 'wait', '', 0); }, 0);"
    "</script></body></html>";

void modeHold() {
  invokeAction = [](HWND window, const std::wstring&, const std::wstring& method, const std::wstring&,
                    int) -> const wchar_t* {
    if (method != L"wait") return L"";
    report[key::kPagePid] = std::to_string(pageProcessOf(window));
    writeReportNow();
    for (;;) Sleep(1000);
  };
  windows.invokeMethod = invokeMethod;
  InitVorn(&windows);
  openView(writePage(L"tessark_pagecalls_hold.html", kHoldPage));
  step = [] { return false; };
  runLoop();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int code = InitLibrary(GetModuleHandleW(nullptr), L"render.exe");
  if (code >= 0) return code;
  if (argc < 3) return 2;
  reportPath = argv[1];
  const std::wstring mode = argv[2];
  echo.onBrowserCreated = onBrowserCreated;
  echo.onBrowserClosed = onBrowserClosed;
  InitEchoFn(&echo);
  windows.onMainFrameLoaded = onMainFrameLoaded;
  windows.onFrameLoaded = onFrameLoaded;
  windows.getInjectJS = getInjectJS;
  windows.onPopup = onPopup;
  if (mode == L"calls")
    modeCalls();
  else if (mode == L"closing" && argc > 3)
    modeClosing(argv[3]);
  else if (mode == L"killed")
    modeKilled();
  else if (mode == L"big")
    modeBig();
  // These run their loop themselves and shut down with a view still open.
  else if (mode == L"quit-in-call" || mode == L"quit-starting" || mode == L"hold") {
    if (mode == L"quit-in-call")
      modeQuitInCall();
    else if (mode == L"quit-starting")
      modeQuitStarting();
    else
      modeHold();
    const DWORD before = GetTickCount();
    TessarkFreeLibrary();
    report[key::kShutdownMs] = std::to_string(GetTickCount() - before);
    report[key::kChildrenAfterShutdown] = std::to_string(liveChildren());
    report[key::kCreatedCount] = std::to_string(createdCount);
    tessark_test::writeReportFile(reportPath, report);
    return 0;
  } else
    return 2;
  runLoop();
  report[key::kCreatedCount] = std::to_string(createdCount);
  tessark_test::writeReportFile(reportPath, report);
  InitVorn(nullptr);
  InitEchoFn(nullptr);
  TessarkFreeLibrary();
  return 0;
}
