// The smallest executable the library serves: it hands its whole life to InitCef. After
// InitCef returns it writes what the engine was given as key=value lines to <report>.
//
//   shell_host <report> [engine switches]
#include <windows.h>
#include <shellapi.h>

#include <fstream>
#include <string>

#include "tessark.h"
#include "yrq_engine.h"
#include "yrq_test.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const int code = InitCef(0, 0);

  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc < 2) return 2;
  const CefSettings settings = YrqTestInitSettings();
  std::ofstream out(argv[1], std::ios::binary);
  out << "result=" << code << "\n";
  out << "cache_path=" << CefString(settings.cache_path).ToString() << "\n";
  out << "subprocess_path=" << CefString(settings.browser_subprocess_path).ToString() << "\n";
  out << "multi_threaded_message_loop=" << settings.multi_threaded_message_loop << "\n";
  out << "single_process=" << settings.single_process << "\n";
  for (const YrqCall& call : YrqTestCallsNamed("CefBrowserHost::CreateBrowser"))
    out << "create_browser=" << call.args << "\n";
  return code;
}
