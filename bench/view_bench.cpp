// Calls through a real view (callJSMethod from the host into a page function, and
// nativeapp.invokeMethod from the page's script into the host's table) against a bare
// message-mode pipe ping-pong between two processes of this program; and start-up to
// the first painted frame of an 800x600 view, multi-process and single-process, through
// the library (InitLibrary, CreateWebView, until the view window shows the page's
// colour, looked at every millisecond) against the stand-in engine alone (CefInitialize,
// a windowless browser, until the first OnPaint that shows the page's colour); the
// single-process start-up once more with a window of the host's own made before the
// clock starts, as most hosts have one before their first view. Each run
// is a fresh process; the driver starts them one after another, keeps the best of a few
// start-ups and the median of a few call runs of each, and prints a table of ratios.
//   view_bench [--smoke]               the driver (--smoke: one run each, few calls)
//   view_bench --run <how> <file> [n]  one run; writes its figures to <file>. how:
//       tessark-multi tessark-single engine-multi engine-single   start-up ms
//       tessark-single-window          the same, the host's thread has a window already
//       tessark-calls                  n calls each way: host->page and page->host µs
//   view_bench --echo <pipe>           serves a bare echo pipe until its client goes
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tessark.h"
#include "bench/median.h"
#include "tests/calls/bare_pipe.h"
#include "yrq_app.h"
#include "yrq_client.h"

namespace {

const int kWidth = 800, kHeight = 600;
const COLORREF kPageColour = RGB(0xff, 0, 0);
const UINT kPollMs = 1;
const UINT_PTR kPollTimer = 1;
const DWORD kBoundMs = 30000;
const char kPage[] = "<html><body style='margin:0;background:#ff0000'></body></html>";

using Clock = std::chrono::steady_clock;
Clock::time_point started;
double firstFrameMs = -1;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

std::wstring exePath() {
  wchar_t buf[MAX_PATH];
  GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return buf;
}

// Writes the page into a file of its own in the temporary folder (*path, when given, for
// the caller to delete) and answers its URL.
std::wstring pageUrl(const char* html = kPage, std::wstring* path = nullptr) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring file =
      std::wstring(tmp) + L"tessark_view_bench_" + std::to_wstring(GetCurrentProcessId()) + L".html";
  std::ofstream(file.c_str(), std::ios::binary) << html;
  if (path) *path = file;
  std::wstring url = L"file:///" + file;
  for (wchar_t& c : url)
    if (c == L'\\') c = L'/';
  return url;
}

// --- the library -------------------------------------------------------------------

HWND view = nullptr;
std::atomic<bool> shown{false};  // firstFrameMs is set before it

// A thread of its own: looks at the view window every millisecond until it shows the
// page (a timer of the UI thread would look only every ten or so).
void watchView() {
  while (msSince(started) < kBoundMs) {
    HDC dc = GetDC(view);
    const COLORREF c = GetPixel(dc, kWidth / 2, kHeight / 2) & 0xffffff;
    ReleaseDC(view, dc);
    if (c == kPageColour) {
      firstFrameMs = msSince(started);
      shown = true;
      return;
    }
    Sleep(1);
  }
}

// UI thread: closes the view once the watcher has seen the page.
void CALLBACK closeWhenShown(HWND, UINT, UINT_PTR, DWORD) {
  if (msSince(started) > kBoundMs) {
    QuitLoop();
    return;
  }
  if (!shown) return;
  KillTimer(nullptr, kPollTimer);
  CloseWebview(view);  // the last view closing ends RunLoop
}

// A host's own main window, made before the clock starts: under Wine the first window of
// a thread costs far more than any later one (the thread's display connection and input
// method are set up then), and most hosts make their own window before their first view.
HWND makeHostWindow() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ViewBenchHostWindow";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"host", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

int runLibrary(bool multi, bool hostWindow) {
  const HWND host = hostWindow ? makeHostWindow() : nullptr;
  started = Clock::now();
  const int code = InitLibrary(GetModuleHandleW(nullptr), multi ? L"pagebridge_page.exe" : nullptr);
  if (code >= 0) return code;
  std::wstring path;
  const std::wstring url = pageUrl(kPage, &path);
  view = CreateWebView(0, 0, kWidth, kHeight, url.c_str(), 255, false, false);
  ShowWindow(view, SW_SHOWNOACTIVATE);
  std::thread watcher(watchView);
  SetTimer(nullptr, kPollTimer, kPollMs, closeWhenShown);
  RunLoop();
  watcher.join();
  TessarkFreeLibrary();
  DeleteFileW(path.c_str());
  if (host) DestroyWindow(host);
  return 0;
}

// --- calls through a real view -----------------------------------------------------

int callRounds = 200;  // lowered by --smoke
const char kCallPage[] =
    "<html><body style='margin:0;background:#ff0000'><script>"
    "function pong(a) { return a; }"
    "function pingHost(n) { n = Number(n); var t = Date.now();"
    "  for (var i = 0; i < n; ++i) nativeapp.invokeMethod('ping', '', '', 0);"
    "  nativeapp.invokeMethod('report', String((Date.now() - t) * 1000 / n), '', 0); return 'ok'; }"
    "nativeapp.invokeMethod('ready', '', '', 0);"
    "</script></body></html>";
bool pageReady = false;
double hostToPageUs = -1, pageToHostUs = -1;

const wchar_t* __stdcall tableInvoke(HWND, const std::wstring* s0, const std::wstring* s1, const std::wstring*, int) {
  if (s0 && *s0 == L"ready") pageReady = true;
  if (s0 && *s0 == L"report" && s1) pageToHostUs = _wtof(s1->c_str());
  return L"";
}

void CALLBACK callStep(HWND, UINT, UINT_PTR, DWORD) {
  if (msSince(started) > kBoundMs) {
    QuitLoop();
    return;
  }
  if (!pageReady || hostToPageUs >= 0) return;
  KillTimer(nullptr, kPollTimer);
  callJSMethod(view, "pong", "x", nullptr, nullptr);  // warm up
  const Clock::time_point t = Clock::now();
  for (int i = 0; i < callRounds; ++i) callJSMethod(view, "pong", "x", nullptr, nullptr);
  hostToPageUs = msSince(t) * 1000 / callRounds;
  callJSMethod(view, "pingHost", std::to_string(callRounds).c_str(), nullptr, nullptr);
  CloseWebview(view);
}

int runCalls() {
  const int code = InitLibrary(GetModuleHandleW(nullptr), L"pagebridge_page.exe");
  if (code >= 0) return code;
  static WindowCallbacks table = {};
  table.invokeMethod = tableInvoke;
  InitVorn(&table);
  std::wstring path;
  const std::wstring url = pageUrl(kCallPage, &path);
  started = Clock::now();
  view = CreateWebView(0, 0, 200, 100, url.c_str(), 255, false, false);
  ShowWindow(view, SW_SHOWNOACTIVATE);
  SetTimer(nullptr, kPollTimer, kPollMs, callStep);
  RunLoop();
  InitVorn(nullptr);
  TessarkFreeLibrary();
  DeleteFileW(path.c_str());
  return 0;
}

// --- the stand-in engine alone ------------------------------------------------------

class FirstFrame : public CefClient, public CefRenderHandler, public CefLifeSpanHandler {
 public:
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  bool GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) override {
    rect = CefRect(0, 0, kWidth, kHeight);
    return true;
  }
  // The first frame that shows the page, as the library's runs wait for: frames before
  // the page has loaded do not count.
  void OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type, const RectList&, const void* buffer, int width,
               int height) override {
    if (type != PET_VIEW || firstFrameMs >= 0 || width != kWidth || height != kHeight) return;
    const uint8_t* centre = static_cast<const uint8_t*>(buffer) + (size_t(height / 2) * width + width / 2) * 4;
    if (RGB(centre[2], centre[1], centre[0]) != kPageColour) return;  // BGRA
    firstFrameMs = msSince(started);
    browser->GetHost()->CloseBrowser(true);
  }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { CefQuitMessageLoop(); }
  IMPLEMENT_REFCOUNTING(FirstFrame);
};

int runEngine(bool multi) {
  started = Clock::now();
  CefSettings s;
  s.windowless_rendering_enabled = 1;
  s.single_process = multi ? 0 : 1;
  s.browser_subprocess_path = exePath();
  if (!CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), s, nullptr, nullptr)) return 4;
  CefRefPtr<FirstFrame> client(new FirstFrame);
  CefWindowInfo info;
  info.SetAsWindowless(nullptr, false);
  std::wstring path;
  if (!CefBrowserHost::CreateBrowser(info, client.get(), CefString(pageUrl(kPage, &path)), CefBrowserSettings(),
                                     nullptr))
    return 5;
  CefRunMessageLoop();
  CefShutdown();
  DeleteFileW(path.c_str());
  return 0;
}

// --- the driver ---------------------------------------------------------------------

double runOne(const wchar_t* how) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  // Named by the driver too: two drivers at once must not read each other's figures.
  const std::wstring file =
      std::wstring(tmp) + L"tessark_startup_" + how + L"_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  DeleteFileW(file.c_str());
  std::wstring command = L"\"" + exePath() + L"\" --run " + how + L" \"" + file + L"\"";
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  if (WaitForSingleObject(pi.hProcess, kBoundMs + 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  double ms = -1;
  std::ifstream(file.c_str()) >> ms;
  DeleteFileW(file.c_str());
  return ms;
}

// One run of the calls through a real view: calls[0] host->page, calls[1] page->host,
// each the mean in microseconds of `rounds` calls.
bool measureCalls(int rounds, double calls[2]) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring file =
      std::wstring(tmp) + L"tessark_view_calls_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  DeleteFileW(file.c_str());
  std::wstring command = L"\"" + exePath() + L"\" --run tessark-calls \"" + file + L"\" " + std::to_wstring(rounds);
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  if (WaitForSingleObject(pi.hProcess, kBoundMs + 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  std::ifstream(file.c_str()) >> calls[0] >> calls[1];
  DeleteFileW(file.c_str());
  // The page times its side with a millisecond clock: the few calls of a smoke run may
  // all fall within one tick and report 0.
  return calls[0] > 0 && calls[1] >= 0;
}

// The floor: a bare ping-pong with a second process of this program.
double bareCalls(int rounds) {
  const std::wstring pipe = L"\\\\.\\pipe\\tessark_view_bench_" + std::to_wstring(GetCurrentProcessId());
  std::wstring echo = L"\"" + exePath() + L"\" --echo " + pipe;
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &echo[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  const double bare = calls_test::bareRoundTrip(pipe, rounds, 48);
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 5000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return bare;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The engine's own page processes are this program too (the library's are
  // pagebridge_page.exe, and InitLibrary is the start function of its runs).
  const bool library = argc > 2 && std::wstring(argv[1]) == L"--run" && std::wstring(argv[2]).rfind(L"tessark", 0) == 0;
  if (!library) {
    const int code = CefExecuteProcess(CefMainArgs(GetModuleHandleW(nullptr)), nullptr, nullptr);
    if (code >= 0) return code;
  }
  if (argc > 3 && std::wstring(argv[1]) == L"--run") {
    const std::wstring how = argv[2];
    const bool multi = how.find(L"multi") != std::wstring::npos;
    if (how == L"tessark-calls") {
      callRounds = _wtoi(argv[4]);
      const int code = runCalls();
      std::ofstream(argv[3]) << hostToPageUs << " " << pageToHostUs;
      return code;
    }
    const bool hostWindow = how.find(L"window") != std::wstring::npos;
    const int code = library ? runLibrary(multi, hostWindow) : runEngine(multi);
    std::ofstream(argv[3]) << firstFrameMs;
    return code;
  }
  if (argc > 2 && std::wstring(argv[1]) == L"--echo") {
    calls_test::startBareEcho(argv[2]);
    Sleep(kBoundMs);  // the echo thread ends with its client; this bounds the process
    return 0;
  }
  const bool smoke = argc > 1 && std::wstring(argv[1]) == L"--smoke";
  const int tries = smoke ? 1 : 3;
  std::printf("\n%-34s %14s %14s %8s %8s\n", "figure", "Tessark", "baseline", "ratio", "target");
  {
    const int rounds = smoke ? 4 : 200;
    std::vector<double> toPage, toHost, bare;
    for (int i = 0; i < tries; ++i) {  // interleaved, the median of each kept
      double calls[2] = {-1, -1}, floor = -1;
      if (!measureCalls(rounds, calls) || (floor = bareCalls(rounds)) <= 0) {
        std::fprintf(stderr, "the view's calls gave no figure\n");
        return 1;
      }
      toPage.push_back(calls[0]);
      toHost.push_back(calls[1]);
      bare.push_back(floor);
    }
    const double floor = median(bare);
    std::printf("%-34s %11.1f us %11.1f us %7.2fx %8s\n", "callJSMethod host->page", median(toPage), floor,
                median(toPage) / floor, "2.0x");
    std::printf("%-34s %11.1f us %11.1f us %7.2fx %8s\n", "nativeapp.invokeMethod page->host", median(toHost), floor,
                median(toHost) / floor, "2.0x");
  }
  struct StartUp {
    const wchar_t* library;
    const wchar_t* engine;
    const char* figure;
  };
  const StartUp startUps[] = {
      {L"tessark-multi", L"engine-multi", "start-up to 1st frame, multi-proc"},
      {L"tessark-single", L"engine-single", "start-up to 1st frame, single-proc"},
      {L"tessark-single-window", L"engine-single", "  single-proc, host has a window"},
  };
  for (const StartUp& s : startUps) {
    double library = 1e30, engine = 1e30;
    for (int i = 0; i < tries; ++i) {  // interleaved, the best of each kept
      const double l = runOne(s.library);
      const double e = runOne(s.engine);
      if (l < 0 || e < 0) {
        std::fprintf(stderr, "a start-up (%s) reached no first frame\n", l < 0 ? "library" : "engine");
        return 1;
      }
      if (l < library) library = l;
      if (e < engine) engine = e;
    }
    std::printf("%-34s %11.1f ms %11.1f ms %7.2fx %8s\n", s.figure, library, engine, library / engine, "-");
  }
  std::printf("(baseline: the stand-in engine alone, CefInitialize to its first OnPaint of the page)\n");
  return 0;
}
