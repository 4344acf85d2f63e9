// A host that loads Tessark.dll at run time, gives a window of its own a web control and
// unloads the library while that control is live, then sends the window messages: they
// must reach the window's own procedure, with no procedure of the library left on it.
//
//   unload_host <report>
//
// The stand-in engine stays loaded (this program links it), as a host's engine runtime
// may; only the library goes.
#include <windows.h>

#include <map>
#include <string>

#include "../support/report_file.h"
#include "tessark.h"
#include "yrq_test.h"

namespace {

const DWORD kBoundMs = 20000;

std::map<std::string, std::string> report;
int appMessages = 0;
bool created = false;
decltype(&QuitLoop) quitLoop = nullptr;

LRESULT CALLBACK ownProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP) {
    ++appMessages;
    return 7;
  }
  if (msg == WM_TIMER) {
    KillTimer(w, 1);
    report["quit_by_bound"] = "1";
    quitLoop();
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

void __stdcall onBrowserCreated(HWND*, HWND*, int*, int*) {
  created = true;
  quitLoop();
}
void __stdcall onBrowserClosed(int*) {}

template <typename F>
F exported(HMODULE dll, const char* name) {
  return reinterpret_cast<F>(GetProcAddress(dll, name));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  YrqTestClearCalls();  // a call into the engine runtime, so that it stays loaded
  HMODULE dll = LoadLibraryW(L"Tessark.dll");
  if (!dll) return 3;
  const auto initLibrary = exported<decltype(&InitLibrary)>(dll, "InitLibrary");
  const int code = initLibrary(GetModuleHandleW(nullptr), L"render.exe");
  if (code >= 0) return code;
  if (argc < 2) return 2;
  quitLoop = exported<decltype(&QuitLoop)>(dll, "QuitLoop");
  const auto initEchoFn = exported<decltype(&InitEchoFn)>(dll, "InitEchoFn");
  const auto createWebControl = exported<decltype(&CreateWebControl)>(dll, "CreateWebControl");
  const auto runLoop = exported<decltype(&RunLoop)>(dll, "RunLoop");
  const auto shutDown = exported<void(__cdecl*)()>(dll, "FreeLibrary");

  static EchoCallbacks echo = {};
  echo.onBrowserCreated = onBrowserCreated;
  echo.onBrowserClosed = onBrowserClosed;
  initEchoFn(&echo);

  WNDCLASSW wc = {};
  wc.lpfnWndProc = ownProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TessarkUnloadHost";
  RegisterClassW(&wc);
  HWND host = CreateWindowW(wc.lpszClassName, L"unload host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 1400, 60, 200, 120,
                            nullptr, nullptr, wc.hInstance, nullptr);
  createWebControl(host, L"about:blank", nullptr);
  report["subclassed"] = GetWindowLongPtrW(host, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(ownProc) ? "1" : "0";
  SetTimer(host, 1, kBoundMs, nullptr);
  runLoop();
  KillTimer(host, 1);
  report["created"] = created ? "1" : "0";
  initEchoFn(nullptr);
  shutDown();

  FreeLibrary(dll);
  report["unloaded"] = GetModuleHandleW(L"Tessark.dll") ? "0" : "1";
  report["proc_restored"] = GetWindowLongPtrW(host, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(ownProc) ? "1" : "0";
  // Before the mend these ran code that was no longer mapped.
  report["answer"] = std::to_string(SendMessageW(host, WM_APP, 0, 0));
  SetWindowPos(host, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  report["own_proc_messages"] = std::to_string(appMessages);
  DestroyWindow(host);
  tessark_test::writeReportFile(argv[1], report);
  return 0;
}
