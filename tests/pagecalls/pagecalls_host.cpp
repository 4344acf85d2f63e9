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
//
// Every mode ends its loop by closing its last view; a bound quits it otherwise and says so.
#include <windows.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "../support/page_file.h"
#include "../support/report_file.h"
#include "../support/step_loop.h"
#include "platform/atl/cstringw.h"
#include "tessark.h"
#include "yrq_engine.h"

namespace {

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

int createdCount = 0;
void __stdcall onBrowserCreated(HWND*, HWND*, int*, int*) { ++createdCount; }
void __stdcall onBrowserClosed(int*) {}
EchoCallbacks echo = {};

void __stdcall onMainFrameLoaded(HWND*) {}
void __stdcall onFrameLoaded(HWND*, const wchar_t*, const wchar_t*) {}
const wchar_t* __stdcall getInjectJS(HWND*, const wchar_t*, const wchar_t*) { return nullptr; }
void __stdcall onPopup(HWND*, const wchar_t*, const wchar_t*) {}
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
  report["view"] = std::to_string(reinterpret_cast<uintptr_t>(view));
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
    report["js_no_result"] = callJSMethod(view, "echo", "a", nullptr, nullptr) ? "1" : "0";
    // The host's string shares its block with a copy: the copy keeps its text.
    atl::CStringW shared(L"shared");
    atl::CStringW copy(shared);
    const bool ok = callJSMethod(view, "echo", "new", nullptr, &shared);
    report["js_shared"] = outcome(ok, shared) + "|" + text(copy);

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
      report["q_nonview"] =
          std::string(QueryNodeAttrib(none, x, y, unused, out, chars) ? "1|" : "0|") + text(std::wstring(out));
    }
    atl::CStringW nc;
    callJSMethod(view, "ncCount", "", nullptr, &nc);
    report["nc_mouse_down"] = text(nc);
    atl::CStringW alerts;
    callJSMethod(view, "alertCount", "", nullptr, &alerts);
    report["alerts_run"] = text(alerts);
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
    report["close_window_is_view"] = std::to_string(reinterpret_cast<uintptr_t>(window));
    if (how == L"destroy")
      DestroyWindow(window);
    else if (how == L"wmclose")
      SendMessageW(window, WM_CLOSE, 0, 0);
    else if (how == L"closewebview")
      CloseWebview(window);
  };
  report["view"] = std::to_string(reinterpret_cast<uintptr_t>(view));
  step = [=] {
    atl::CStringW probe;
    if (!callJSMethod(view, "echo", "x", nullptr, &probe)) return false;
    atl::CStringW result(L"before");
    const bool ok = callJSMethod(view, "closeMe", "1", nullptr, &result);
    report["close_call"] = outcome(ok, result);
    report["close_window_calls"] = std::to_string(closeWindowCalls);
    report["window_after_call"] = IsWindow(view) ? "1" : "0";
    // Whatever is left of the view answers no more calls.
    atl::CStringW again(L"before");
    report["call_after_close"] = outcome(callJSMethod(view, "echo", "x", nullptr, &again), again);
    // A view window the host destroyed itself leaves its browser open: the host ends
    // the loop.
    if (how == L"destroy") QuitLoop();
    return true;
  };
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
  else
    return 2;
  runLoop();
  report["created_count"] = std::to_string(createdCount);
  tessark_test::writeReportFile(reportPath, report);
  InitVorn(nullptr);
  InitEchoFn(nullptr);
  TessarkFreeLibrary();
  return 0;
}
