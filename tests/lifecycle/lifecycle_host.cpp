// A host built against tessark.h only, linking Tessark.dll. It also follows the start-up
// contract when the engine starts it as a page process (with InitBrowser).
//
//   lifecycle_host <report> library <render|absent|null|empty|absolute|long> [page]
//   lifecycle_host <report> browser [page] [engine switches...]
//   lifecycle_host <report> early      exports before a start, then a second shut-down
//   lifecycle_host <report> refused    the engine refuses the start
//
// Writes key=value lines to <report>. The stand-in engine's own interface (yrq_*.h) is
// used to see what reached the engine and to open one browser, so that a page process
// starts. A page process writes its lines to the file in TESSARK_PAGE_REPORT.
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../support/process_image.h"
#include "../support/message_window.h"
#include "../support/report_file.h"
#include "tessark.h"
#include "yrq_engine.h"
#include "yrq_test.h"
#include "lifecycle_host_report.h"

namespace {

namespace key = lifecycle_host_report;

const DWORD kBoundMs = 20000;
const wchar_t kPageReportVar[] = L"TESSARK_PAGE_REPORT";

std::map<std::string, std::string> report;

std::string narrow(const std::wstring& w) { return CefString(w).ToString(); }

void writeReport(const std::wstring& path) { tessark_test::writeReportFile(path, report); }

bool hostPpapiSwitch() { return CefCommandLine::GetGlobalCommandLine()->HasSwitch("ppapi-out-of-process"); }

std::string callArgs(const char* name) {
  std::string all;
  for (const YrqCall& c : YrqTestCallsNamed(name)) all += (all.empty() ? "" : ";") + c.args;
  return all;
}

void recordSettings() {
  const CefSettings s = YrqTestInitSettings();
  report[key::kSingleProcess] = std::to_string(s.single_process);
  report[key::kSubprocess] = s.browser_subprocess_path.ToString();
  report[key::kMultiThreadedMessageLoop] = std::to_string(s.multi_threaded_message_loop);
  report[key::kWindowless] = std::to_string(s.windowless_rendering_enabled);
  report[key::kCachePath] = s.cache_path.ToString();
  report[key::kLocale] = s.locale.ToString();
  report[key::kLogFile] = s.log_file.ToString();
  report[key::kHostPpapi] = hostPpapiSwitch() ? "1" : "0";
  report[key::kInitialize] = callArgs("CefInitialize");
  report[key::kExecute] = callArgs("CefExecuteProcess");
  report[key::kCustomSchemes] = callArgs("CefSchemeRegistrar::AddCustomScheme");
}

// Set, replace and switch off both tables: the library keeps addresses only.
void handOverTables() {
  static WindowCallbacks windows[2] = {};
  static EchoCallbacks echoes[2] = {};
  InitVorn(&windows[0]);
  InitEchoFn(&echoes[0]);
  InitVorn(&windows[1]);
  InitEchoFn(&echoes[1]);
  InitVorn(nullptr);
  InitEchoFn(nullptr);
  report[key::kTables] = "handed";
}

class PlainClient : public CefClient {
  IMPLEMENT_REFCOUNTING(PlainClient);
};

void openBrowser() {
  CefWindowInfo info;
  info.SetAsWindowless(nullptr, false);
  CefRefPtr<PlainClient> client(new PlainClient);
  report[key::kBrowserCreated] =
      CefBrowserHost::CreateBrowser(info, client.get(), "about:blank", CefBrowserSettings(), nullptr) ? "1" : "0";
}

// What the loop waits for before it is quit: the cookie schemes handed to the engine
// (OnContextInitialized runs inside the loop) and, with a browser, its page process.
bool readyToQuit(bool page) {
  if (YrqTestCallsNamed("CefCookieManager::SetSupportedSchemes").empty()) return false;
  return !page || YrqTestPageProcessId(1) != 0;
}

// Quits from a host callback: a timer of a host window, run by RunLoop's pump.
bool quitPage = false;
DWORD quitDeadline = 0;
LRESULT CALLBACK hostWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER) {
    if (readyToQuit(quitPage) || GetTickCount() > quitDeadline) {
      KillTimer(w, 1);
      report[key::kQuitFrom] = "host window timer";
      QuitLoop();
    }
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

HWND hostWindow() { return tessark_test::makeMessageWindow(hostWindowProc, L"LifecycleHost"); }

void runUntilQuitByTimer(bool page) {
  quitPage = page;
  quitDeadline = GetTickCount() + kBoundMs;
  HWND w = hostWindow();
  SetTimer(w, 1, 20, nullptr);
  RunLoop();
  DestroyWindow(w);
}

void runUntilQuitByThread(bool page) {
  std::thread quitter([page] {
    const DWORD end = GetTickCount() + kBoundMs;
    while (!readyToQuit(page) && GetTickCount() < end) Sleep(20);
    QuitLoop();
  });
  RunLoop();
  quitter.join();
  report[key::kQuitFrom] = "other thread";
  // The engine's quit ran on the thread of the loop, not on the quitting one.
  const std::vector<YrqCall> quits = YrqTestCallsNamed("CefQuitMessageLoop");
  report[key::kEngineQuitThread] = quits.empty() ? "none" : std::to_string(quits.back().thread);
}

std::string imageName(DWORD pid) { return narrow(processImageName(pid)); }

// Shuts down twice through both exports; the engine must hear one shut-down.
void shutDownTwice() {
  const DWORD pagePid = YrqTestPageProcessId(1);
  if (pagePid) report[key::kPageImage] = imageName(pagePid);
  TessarkFreeLibrary();
  TessarkFreeLibrary();
  report[key::kUninitResult] = std::to_string(UnInitBrowser());
  report[key::kShutdownCalls] = std::to_string(YrqTestCallsNamed("CefShutdown").size());
  report[key::kEngineThreadsAfter] = std::to_string(YrqTestEngineThreadCount());
  report[key::kPageProcessesAfter] = std::to_string(YrqTestPageProcessCount());
  if (pagePid) {
    report[key::kPagePid] = std::to_string(pagePid);
    report[key::kPageExitCode] = std::to_string(YrqTestPageProcessExitCode(1));
  }
}

void finishHost(bool page, bool byTimer) {
  recordSettings();
  handOverTables();
  if (page) openBrowser();
  if (byTimer)
    runUntilQuitByTimer(page);
  else
    runUntilQuitByThread(page);
  report[key::kCookieSchemes] = callArgs("CefCookieManager::SetSupportedSchemes");
  report[key::kLoopReturned] = "1";
  shutDownTwice();
}

std::wstring longName() { return std::wstring(300, L'a') + L".exe"; }

std::wstring ownPath() {
  wchar_t p[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, p, MAX_PATH);
  return p;
}

int libraryScenario(const std::wstring& mode, bool page) {
  std::wstring name;
  const wchar_t* arg = nullptr;
  if (mode == L"render") name = L"render.exe";
  if (mode == L"absent") name = L"absent.exe";
  if (mode == L"absolute") name = ownPath();
  if (mode == L"long") name = longName();
  if (mode != L"null") arg = name.c_str();
  const int result = InitLibrary(GetModuleHandleW(nullptr), arg);
  report[key::kResult] = std::to_string(result);
  if (result >= 0) return result;
  finishHost(page, true);
  return 0;
}

int browserScenario(bool page) {
  // Inherited by the page processes the engine starts from this executable.
  const int result = InitBrowser(GetModuleHandleW(nullptr));
  report[key::kResult] = std::to_string(result);
  if (result >= 0) return result;
  finishHost(page, false);
  return 0;
}

int earlyScenario() {
  RunLoop();  // before any start: must come back at once
  QuitLoop();
  TessarkFreeLibrary();
  report[key::kEarlyUninitResult] = std::to_string(UnInitBrowser());
  report[key::kEarlyEngineCalls] = std::to_string(YrqTestCalls().size());
  const int result = InitBrowser(GetModuleHandleW(nullptr));
  report[key::kResult] = std::to_string(result);
  if (result >= 0) return result;
  finishHost(false, false);
  RunLoop();  // after the shut-down: at once again
  QuitLoop();
  report[key::kAfterShutdownLoopReturned] = "1";
  return 0;
}

class PlainApp : public CefApp {
  IMPLEMENT_REFCOUNTING(PlainApp);
};

int refusedScenario() {
  // The engine is already up (started by this host itself), so the library's initialise
  // is refused.
  CefRefPtr<PlainApp> app(new PlainApp);
  CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), CefSettings(), app.get(), nullptr);
  const int result = InitLibrary(GetModuleHandleW(nullptr), nullptr);
  report[key::kResult] = std::to_string(result);
  YrqTestClearCalls();
  RunLoop();
  QuitLoop();
  TessarkFreeLibrary();
  report[key::kUninitResult] = std::to_string(UnInitBrowser());
  report[key::kEngineCallsAfter] = std::to_string(YrqTestCalls().size());
  report[key::kEngineThreadsAfter] = std::to_string(YrqTestEngineThreadCount());
  CefShutdown();
  return 0;
}

bool isScenario(const wchar_t* arg) { return arg && arg[0] != L'-'; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring scenario = argc > 2 && isScenario(argv[1]) ? argv[2] : L"";
  if (scenario.empty()) {
    // Started by the engine as a page process: the start function comes first.
    const int result = InitBrowser(GetModuleHandleW(nullptr));
    wchar_t path[MAX_PATH] = {};
    if (result >= 0 && GetEnvironmentVariableW(kPageReportVar, path, MAX_PATH)) {
      report[key::kPageResult] = std::to_string(result);
      report[key::kPagePpapi] = hostPpapiSwitch() ? "1" : "0";
      report[key::kPageExecute] = callArgs("CefExecuteProcess");
      writeReport(path);
    }
    return result;
  }
  const std::wstring reportPath = argv[1];
  bool page = false;
  for (int i = 3; i < argc; ++i)
    if (std::wstring(argv[i]) == L"page") page = true;
  int code = 2;
  if (scenario == L"library" && argc > 3) code = libraryScenario(argv[3], page);
  if (scenario == L"browser") code = browserScenario(page);
  if (scenario == L"early") code = earlyScenario();
  if (scenario == L"refused") code = refusedScenario();
  writeReport(reportPath);
  return code;
}
