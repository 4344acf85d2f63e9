// sample_host: a small host application of Tessark, written against tessark.h only.
//
//   sample_host [--drive] [--shots <folder>] [--data <folder>] [--quiet] [<report file>]
//
// It starts the engine with render.exe as the page-process program, hands over both
// tables of host functions, opens a frameless transparent web view whose page comes from
// sample.pack (built from page/ at build time), and, when the page asks, a second window
// with a web control that keeps its cookies in a folder of its own. The profile file and
// the cookie folder live in the data folder (default: %APPDATA%\TessarkSample).
//
// --drive  the host works its own windows for a few seconds (see driver.h) and ends;
// --shots  with --drive: asks for screenshots there (see scripts/demo.sh);
// <report file>: at the end, what happened as key=value lines.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <fstream>

#include "driver.h"
#include "host_tables.h"
#include "sample_state.h"
#include "tessark.h"
#include "view_window.h"

namespace {

using namespace sample;

std::wstring exeFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return p.substr(0, p.rfind(L'\\'));
}

std::wstring defaultDataFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path))) return exeFolder();
  return std::wstring(path) + L"\\TessarkSample";
}

void writeReport(const std::wstring& path) {
  State& s = state();
  std::map<std::string, std::string>& r = s.report;
  for (auto& kv : s.viewReady) r["view." + kv.first] = kv.second;
  for (auto& kv : s.controlReady) r["control." + kv.first] = kv.second;
  r["greetings"] = std::to_string(s.greetings);
  r["theme_changes"] = std::to_string(s.themeChanges);
  r["last_theme"] = utf8(s.lastTheme);
  r["pings"] = std::to_string(s.pings);
  r["async_notes"] = std::to_string(s.asyncNotes);
  r["drags"] = std::to_string(s.drags);
  r["moved_by"] = std::to_string(s.viewAfterDrag.left - s.viewBeforeDrag.left) + "," +
                  std::to_string(s.viewAfterDrag.top - s.viewBeforeDrag.top);
  r["page_answer"] = utf8(s.pageAnswer);
  r["control_heard"] = utf8(s.controlHeard);
  r["failed_step"] = driverFailure();
  std::ofstream out(path.c_str(), std::ios::binary);
  for (auto& kv : r) out << kv.first << "=" << kv.second << "\n";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The start-up contract: the start function comes first, and a result of 0 or more
  // means this process was one of the engine's own and has finished.
  const int code = InitLibrary(GetModuleHandleW(nullptr), L"render.exe");
  if (code >= 0) return code;

  State& s = state();
  std::wstring shots, report;
  s.moduleFolder = exeFolder();
  s.dataFolder = defaultDataFolder();
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    const bool more = i + 1 < argc;
    if (a == L"--drive")
      s.drive = true;
    else if (a == L"--quiet")
      s.quiet = true;
    else if (a == L"--shots" && more)
      shots = argv[++i];
    else if (a == L"--data" && more)
      s.dataFolder = argv[++i];
    else if (a.compare(0, 2, L"--") != 0)
      report = a;
  }
  if (s.dataFolder.empty() || s.dataFolder.back() != L'\\') s.dataFolder += L'\\';
  SHCreateDirectoryExW(nullptr, s.dataFolder.c_str(), nullptr);
  if (code == TESSARK_ENGINE_INIT_FAILED) {
    log(L"the engine did not start");
    return 1;
  }
  log(L"engine started; data in " + s.dataFolder);

  InitVorn(windowTable());
  InitEchoFn(echoTable());
  openView();
  if (s.drive) startDriver(shots);

  // Until the last browser closes (or QuitLoop).
  RunLoop();
  log(L"message loop ended");

  if (!report.empty()) writeReport(report);
  // Every browser has closed: the host's windows go, then the engine.
  if (s.controlFrame) DestroyWindow(s.controlFrame);
  InitVorn(nullptr);
  InitEchoFn(nullptr);
  TessarkFreeLibrary();
  return driverFailure().empty() ? 0 : 3;
}
