// A host built against tessark.h only whose two-way calls must all end: with answers too
// big for the channel in either direction, and after a second start call while the engine
// runs. Writes what happened as key=value lines.
//
//   bounded_host <report> <mode> [pages]
//     second-start     InitLibrary and InitBrowser again once the view has loaded, then
//                      callJSMethod into the page
//     big-page-answer  callJSMethod of a page function whose answer exceeds the limit
//     big-host-answer  the page's nativeapp.invokeMethod gets an answer over the limit
//     squatted         a while after start, callJSMethod into the page; counts the calls
//                      of invokeMethod for module "squat", which only a foreign process
//                      on the view's channel would make
// "pages": page processes from render.exe instead of single-process mode.
// A bound quits the loop when a mode does not finish, and says so.
#include <windows.h>

#include <fstream>
#include <map>
#include <string>

#include "../support/message_window.h"
#include "../support/report_file.h"
#include "platform/atl/cstringw.h"
#include "tessark.h"

namespace {

const DWORD kBoundMs = 90000;
const UINT kLoadedMessage = WM_APP + 1;
// 2^25 + 1 UTF-16 units: more than 64 MiB once written as a message.
const size_t kOverLimitChars = (size_t(1) << 25) + 1;

std::map<std::string, std::string> report;
std::wstring mode;
bool pages = false;
HWND host = nullptr;
HWND view = nullptr;
bool acted = false;
std::wstring bigAnswer;
int squatInvokes = 0;

std::string narrow(const atl::CStringW& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i) out += static_cast<char>(text.chars()[i]);
  return out;
}

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Calls a page function and reports "1|answer" or "0|answer", and how long it took.
void reportCall(const char* key, const char* function, const char* argument) {
  atl::CStringW answer;
  const DWORD start = GetTickCount();
  const bool ok = callJSMethod(view, function, argument, "", &answer);
  report[std::string(key) + "_ms"] = std::to_string(GetTickCount() - start);
  report[key] = std::string(ok ? "1|" : "0|") + (answer.length() > 64 ? "long" : narrow(answer));
}

void finish() {
  report["finished"] = "1";
  QuitLoop();
}

void act() {
  if (mode == L"second-start") {
    report["second_library"] = std::to_string(InitLibrary(GetModuleHandleW(nullptr), pages ? L"render.exe" : nullptr));
    report["second_browser"] = std::to_string(InitBrowser(GetModuleHandleW(nullptr)));
    reportCall("echo_after", "echo", "after");
    finish();
  } else if (mode == L"big-page-answer") {
    reportCall("big", "big", "");
    reportCall("echo_after", "echo", "after");
    finish();
  } else if (mode == L"squatted") {
    report["squat_invokes"] = std::to_string(squatInvokes);
    reportCall("echo_after", "echo", "after");
    finish();
  }
  // big-host-answer: the page asks the host by itself.
}

const wchar_t* __stdcall invokeMethod(HWND, const std::wstring* module, const std::wstring* method,
                                      const std::wstring* params, int) {
  if (*module == L"squat") {
    report["squat_invokes"] = std::to_string(++squatInvokes);
    return L"served";
  }
  if (*method == L"big") {
    bigAnswer.assign(kOverLimitChars, L'h');
    return bigAnswer.c_str();
  }
  if (*method == L"result") {
    report["page_got"] = narrow(*params);
    reportCall("echo_after", "echo", "after");
    finish();
  }
  return L"";
}

void __stdcall onMainFrameLoaded(HWND* window) {
  if (*window == view) PostMessageW(host, kLoadedMessage, 0, 0);
}
void __stdcall noFrameNotice(HWND*, const wchar_t*, const wchar_t*) {}
const wchar_t* __stdcall noScript(HWND*, const wchar_t*, const wchar_t*) { return nullptr; }
WindowCallbacks windows = {};

DWORD deadline = 0;
DWORD actAt = 0;  // squatted: when to act, loaded or not
LRESULT CALLBACK hostWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && actAt != 0 && GetTickCount() > actAt && !acted) {
    acted = true;
    act();
    return 0;
  }
  if (msg == kLoadedMessage && !acted && actAt == 0) {
    acted = true;
    act();
    return 0;
  }
  if (msg == WM_TIMER && GetTickCount() > deadline) {
    KillTimer(w, 1);
    report["quit_by_bound"] = "1";
    QuitLoop();
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

const char kPage[] =
    "<html><body>bounded<script>"
    "function echo(a) { return 'echo:' + a; }"
    "function big() { var s = 'pppppppp'; while (s.length < 33554432) s += s; return s + 'q'; }"
    "</script></body></html>";

const char kAskingPage[] =
    "<html><body>bounded<script>"
    "function echo(a) { return 'echo:' + a; }"
    "setTimeout(function() {"
    "  var r = nativeapp.invokeMethod('bounded', 'big', '', 0);"
    "  var seen = (typeof r) + ':' + (typeof r === 'string' ? r.length : '-');"
    "  nativeapp.invokeMethod('bounded', 'result', seen, 0);"
    "}, 0);"
    "</script></body></html>";

std::wstring writePage() {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring path = std::wstring(tmp) + L"tessark_bounded_" + std::to_wstring(GetCurrentProcessId()) + L".html";
  std::ofstream(path.c_str(), std::ios::binary) << (mode == L"big-host-answer" ? kAskingPage : kPage);
  std::wstring url = L"file:///" + path;
  for (wchar_t& c : url)
    if (c == L'\\') c = L'/';
  return url;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  pages = argc > 3 && std::wstring(argv[3]) == L"pages";
  const int code = InitLibrary(GetModuleHandleW(nullptr), pages ? L"render.exe" : nullptr);
  if (code >= 0) return code;
  if (argc < 3) return 2;
  const std::wstring reportPath = argv[1];
  mode = argv[2];
  report["start"] = std::to_string(code);
  windows.invokeMethod = invokeMethod;
  windows.onMainFrameLoaded = onMainFrameLoaded;
  windows.onFrameLoaded = noFrameNotice;
  windows.getInjectJS = noScript;
  InitVorn(&windows);

  host = tessark_test::makeMessageWindow(hostWindowProc, L"BoundedTestHost");
  const int x = 1500, y = 100, w = 120, h = 80, alpha = 255;
  const bool taskbar = false, transparent = false;
  const std::wstring url = writePage();
  view = CreateWebView(x, y, w, h, url.c_str(), alpha, taskbar, transparent);
  report["view"] = view ? "1" : "0";

  deadline = GetTickCount() + kBoundMs;
  if (mode == L"squatted") actAt = GetTickCount() + 6000;
  SetTimer(host, 1, 50, nullptr);
  RunLoop();
  DestroyWindow(host);
  tessark_test::writeReportFile(reportPath, report);
  InitVorn(nullptr);
  TessarkFreeLibrary();
  return 0;
}
