// The smallest executable the library serves: it hands its whole life to InitCef. After
// InitCef returns it writes what the engine was given as key=value lines to <report>.
//
//   shell_host <report> [engine switches] [--quit-from-thread]
//
// --quit-from-thread: another thread calls QuitLoop as soon as the engine is up, so that
// the loop ends before the engine has reported the view's browser.
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "shell_host_report.h"
#include "tessark.h"
#include "yrq_engine.h"
#include "yrq_test.h"

namespace key = shell_host_report;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  bool quitFromThread = false;
  for (int i = 2; i < argc; ++i) quitFromThread = quitFromThread || std::wstring(argv[i]) == L"--quit-from-thread";
  std::atomic<bool> returned{false};
  std::thread quitter;
  if (quitFromThread) {
    quitter = std::thread([&returned] {
      // The scheme factory is registered once the engine is up, before the view's browser
      // is asked for: the quit is queued ahead of the engine's report of that browser.
      while (!returned && YrqTestCallsNamed("CefRegisterSchemeHandlerFactory").empty()) Sleep(0);
      if (!returned) QuitLoop();
    });
  }
  const int code = InitCef(0, 0);
  returned = true;
  if (quitter.joinable()) quitter.join();

  if (argc < 2) return 2;
  const CefSettings settings = YrqTestInitSettings();
  std::ofstream out(argv[1], std::ios::binary);
  out << key::kResult << "=" << code << "\n";
  out << key::kCachePath << "=" << CefString(settings.cache_path).ToString() << "\n";
  out << key::kSubprocessPath << "=" << CefString(settings.browser_subprocess_path).ToString() << "\n";
  out << key::kMultiThreadedMessageLoop << "=" << settings.multi_threaded_message_loop << "\n";
  out << key::kSingleProcess << "=" << settings.single_process << "\n";
  for (const YrqCall& call : YrqTestCallsNamed("CefBrowserHost::CreateBrowser"))
    out << key::kCreateBrowser << "=" << call.args << "\n";
  // The view's window went with the call, wherever its loop was quit.
  int left = 0;
  for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"clientOSR", nullptr));) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    left += pid == GetCurrentProcessId();
  }
  out << key::kShellWindowLeft << "=" << left << "\n";
  return code;
}
