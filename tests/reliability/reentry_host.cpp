// A host built against tessark.h only whose table entries call back into the library
// while the library is calling them, and writes what happened as key=value lines.
//
//   reentry_host <report> <mode> [pages]
//     close-self     onBrowserCreated closes the very view it is told about
//     close-all      the second view's onBrowserCreated closes every view, its own too;
//                    onBrowserClosed of the first closes it again
//     invoke-close   the page calls the host (nativeapp.invokeMethod) and the host's
//                    invokeMethod closes that page's view while the page waits
//     invoke-deep    the same, after calling back into the waiting page (callJSMethod)
// "pages": page processes from render.exe instead of single-process mode, so closing a
// view also makes a two-way call into its page.
// Every mode ends by its last view closing; a bound quits the loop otherwise and says so.
#include <windows.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "../support/message_window.h"
#include "../support/report_file.h"
#include "platform/atl/cstringw.h"
#include "tessark.h"
#include "reentry_host_report.h"

namespace {

namespace key = reentry_host_report;

const DWORD kBoundMs = 20000;
const int kViewX = 1500, kViewY = 100, kViewW = 120, kViewH = 80;

std::map<std::string, std::string> report;
std::wstring mode;
std::wstring pageUrl;
int createdCount = 0, closedCount = 0, opened = 0;
std::set<HWND> views;
int depth = 0, deepest = 0;  // how far table entries nest inside one another

struct Nesting {
  Nesting() { deepest = std::max(deepest, ++depth); }
  ~Nesting() { --depth; }
};

HWND openView() {
  const int x = kViewX, y = kViewY + 90 * opened, w = kViewW, h = kViewH, alpha = 255;
  const bool taskbar = false, transparent = false;
  ++opened;
  HWND view = CreateWebView(x, y, w, h, pageUrl.c_str(), alpha, taskbar, transparent);
  if (view) views.insert(view);
  return view;
}

void __stdcall onBrowserCreated(HWND*, HWND* window, int*, int*) {
  Nesting n;
  ++createdCount;
  const HWND view = *window;
  if (mode == L"close-self") {
    CloseWebview(view);  // the view whose creation is being reported
  } else if (mode == L"close-all" && createdCount == 2) {
    CloseAllWebView();
  }
}

void __stdcall onBrowserClosed(int*) {
  Nesting n;
  ++closedCount;
  // Every view again, the one whose close is being reported among them.
  if (mode == L"close-all") CloseAllWebView();
}

EchoCallbacks echo = {};

// The page's call of the host, answered while the page waits for it.
int invokes = 0;
std::string deepAnswer = "-";
const wchar_t* __stdcall invokeMethod(HWND window, const std::wstring*, const std::wstring* method, const std::wstring*,
                                      int) {
  Nesting n;
  ++invokes;
  if (*method != L"closeMe") return L"";
  if (mode == L"invoke-deep") {
    atl::CStringW answer;
    const bool ok = callJSMethod(window, "echo", "deep", "", &answer);
    deepAnswer = std::string(ok ? "1|" : "0|") + std::string(answer.chars(), answer.chars() + answer.length());
  }
  CloseWebview(window);
  return L"closing";
}
void __stdcall noWindowNotice(HWND*) {}
void __stdcall noFrameNotice(HWND*, const wchar_t*, const wchar_t*) {}
const wchar_t* __stdcall noScript(HWND*, const wchar_t*, const wchar_t*) { return nullptr; }
WindowCallbacks windows = {};

DWORD deadline = 0;
LRESULT CALLBACK hostWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && GetTickCount() > deadline) {
    KillTimer(w, 1);
    report[key::kQuitByBound] = "1";
    QuitLoop();
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

// The page of the invoke modes asks the host to close it as soon as it runs.
const char kInvokePage[] =
    "<html><body>re-entry<script>"
    "function echo(a) { return 'echo:' + a; }"
    "setTimeout(function() { nativeapp.invokeMethod('reentry', 'closeMe', '', 0); }, 0);"
    "</script></body></html>";

std::wstring writePage() {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring path = std::wstring(tmp) + L"tessark_reentry_" + std::to_wstring(GetCurrentProcessId()) + L".html";
  const bool invoke = mode == L"invoke-close" || mode == L"invoke-deep";
  std::ofstream(path.c_str(), std::ios::binary)
      << (invoke ? kInvokePage : "<html><body style='background:#fff'>re-entry</body></html>");
  std::wstring url = L"file:///" + path;
  for (wchar_t& c : url)
    if (c == L'\\') c = L'/';
  return url;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The page processes are render.exe; this program is only ever the host.
  const bool pages = argc > 3 && std::wstring(argv[3]) == L"pages";
  const int code = InitLibrary(GetModuleHandleW(nullptr), pages ? L"render.exe" : nullptr);
  if (code >= 0) return code;
  if (argc < 3) return 2;
  const std::wstring reportPath = argv[1];
  mode = argv[2];
  report[key::kStart] = std::to_string(code);
  pageUrl = writePage();
  echo.onBrowserCreated = onBrowserCreated;
  echo.onBrowserClosed = onBrowserClosed;
  InitEchoFn(&echo);
  windows.invokeMethod = invokeMethod;
  windows.onMainFrameLoaded = noWindowNotice;
  windows.onFrameLoaded = noFrameNotice;
  windows.getInjectJS = noScript;
  InitVorn(&windows);

  openView();
  if (mode == L"close-all") openView();

  deadline = GetTickCount() + kBoundMs;
  HWND host = tessark_test::makeMessageWindow(hostWindowProc, L"ReentryTestHost");
  SetTimer(host, 1, 50, nullptr);
  RunLoop();
  report[key::kLoopReturned] = "1";
  DestroyWindow(host);

  int left = 0;
  for (HWND v : views) left += IsWindow(v) ? 1 : 0;
  report[key::kViewsOpened] = std::to_string(opened);
  report[key::kViewsLeft] = std::to_string(left);
  report[key::kCreated] = std::to_string(createdCount);
  report[key::kClosedNotices] = std::to_string(closedCount);
  report[key::kDeepestNesting] = std::to_string(deepest);
  report[key::kInvokes] = std::to_string(invokes);
  report[key::kDeepAnswer] = deepAnswer;
  tessark_test::writeReportFile(reportPath, report);
  InitEchoFn(nullptr);
  InitVorn(nullptr);
  TessarkFreeLibrary();
  return 0;
}
