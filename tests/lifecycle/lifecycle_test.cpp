// Start, loop and shut-down of Tessark.dll as hosts use them: each case runs the test
// host (lifecycle_host.exe) as a process of its own, with real page processes, and
// reads what it reports.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../support/child_processes.h"
#include "../support/host_report.h"
#include "lifecycle_host_report.h"

namespace {

namespace key = lifecycle_host_report;

using tessark_test::binFolder;
using tessark_test::expectFields;
using tessark_test::liveChildrenOf;
using tessark_test::readReport;
using tessark_test::Report;

const DWORD kHostBoundMs = 60000;

std::string narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += static_cast<char>(c < 128 ? c : '?');
  return s;
}

std::wstring tempFile(const wchar_t* name) {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  return std::wstring(tmp) + name + std::to_wstring(GetCurrentProcessId()) + L".txt";
}

struct ProgramRun {
  DWORD exitCode = 0xDEAD;
  DWORD pid = 0;
  std::vector<DWORD> leftChildren;
};

// Starts a program of the bin folder and waits for its end within a bound.
ProgramRun runProgram(const std::wstring& exe, const std::wstring& args) {
  ProgramRun run;
  std::wstring line = L"\"" + binFolder() + L"\\" + exe + L"\" " + args;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start " << narrow(line) << ": " << GetLastError();
    return run;
  }
  run.pid = pi.dwProcessId;
  if (WaitForSingleObject(pi.hProcess, kHostBoundMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << narrow(line) << " did not end within " << kHostBoundMs << " ms";
    TerminateProcess(pi.hProcess, 99);
  }
  GetExitCodeProcess(pi.hProcess, &run.exitCode);
  run.leftChildren = liveChildrenOf(pi.dwProcessId, pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return run;
}

struct HostRun {
  ProgramRun run;
  Report report;
  Report page;  // what a page process started from the host's own executable wrote
};

HostRun runHost(const std::wstring& args) {
  const std::wstring reportPath = tempFile(L"lifecycle_report");
  const std::wstring pagePath = tempFile(L"lifecycle_page");
  DeleteFileW(reportPath.c_str());
  DeleteFileW(pagePath.c_str());
  SetEnvironmentVariableW(L"TESSARK_PAGE_REPORT", pagePath.c_str());
  HostRun h;
  h.run = runProgram(L"lifecycle_host.exe", L"\"" + reportPath + L"\" " + args);
  SetEnvironmentVariableW(L"TESSARK_PAGE_REPORT", nullptr);
  h.report = readReport(reportPath);
  h.page = readReport(pagePath);
  DeleteFileW(reportPath.c_str());
  DeleteFileW(pagePath.c_str());
  return h;
}

std::string localAppData() {
  wchar_t p[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, p);
  return narrow(p);
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
  return s;
}

// The shut-down that every host run ends with: one engine shut-down for two FreeLibrary
// calls and an UnInitBrowser, no engine thread and no page process left, a clean exit.
void expectCleanEnd(const HostRun& h) {
  EXPECT_EQ(h.run.exitCode, 0u);
  expectFields(h.report, {{key::kLoopReturned, "1"},
                          {key::kUninitResult, "0"},
                          {key::kShutdownCalls, "1"},
                          {key::kEngineThreadsAfter, "0"},
                          {key::kPageProcessesAfter, "0"}});
  EXPECT_TRUE(h.run.leftChildren.empty()) << "page processes outlived the host";
}

TEST(ExportTable, HoldsExactlyThePlainNamesOfTheHostInterface) {
  HMODULE dll = LoadLibraryExW((binFolder() + L"\\Tessark.dll").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(dll, nullptr) << GetLastError();
  const BYTE* base = reinterpret_cast<const BYTE*>(dll);
  const IMAGE_NT_HEADERS* nt =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  ASSERT_NE(dir.VirtualAddress, 0u);
  const IMAGE_EXPORT_DIRECTORY* exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  const DWORD* names = reinterpret_cast<const DWORD*>(base + exp->AddressOfNames);
  std::set<std::string> found;
  for (DWORD i = 0; i < exp->NumberOfNames; ++i) found.insert(reinterpret_cast<const char*>(base + names[i]));
  EXPECT_EQ(exp->NumberOfFunctions, exp->NumberOfNames) << "exports without a name";
  const std::set<std::string> expected = {
      "FreeLibrary", "InitBrowser", "InitEchoFn", "InitLibrary", "InitVorn", "QuitLoop", "RunLoop",
      "IsSandboxedProcess", "UnInitBrowser", "CreateWebView", "CloseWebview", "CloseAllWebView", "SetFouceWebView",
      "ClearBrowserData", "RegPlugin", "freeMem", "InitCef",
      // wrapVorn::CWebkitControl, decorated as the platform compiler does
      "??0CWebkitControl@wrapVorn@@QAE@XZ", "??0CWebkitControl@wrapVorn@@QAE@ABV01@@Z",
      "??4CWebkitControl@wrapVorn@@QAEAAV01@ABV01@@Z", "??1CWebkitControl@wrapVorn@@UAE@XZ",
      "?AttachHwnd@CWebkitControl@wrapVorn@@QAEPAUHWND__@@PAU3@PB_W@Z",
      "?handle_size@CWebkitControl@wrapVorn@@QAEXPAUHWND__@@@Z", "?handle_SetForce@CWebkitControl@wrapVorn@@QAEXXZ",
      "??_7CWebkitControl@wrapVorn@@6B@", "callJSMethod", "invokedJSMethod", "QueryNodeAttrib"};
  std::set<std::string> all = expected;
  // The web-control exports.
  all.insert({"CreateWebControl", "CloseWebControl", "LoadUrl", "GoBack", "GoForward", "Reload", "ReloadIgnoreCache",
              "Stop", "IsAudioMuted", "SetAudioMuted", "asyncInvokedJSMethod", "AdjustRenderSpeed",
              "SendMouseClickEvent"});
  EXPECT_EQ(found, all);
  FreeLibrary(dll);
}

// The single-process rule of InitLibrary, one host process per name.
struct NameCase {
  const wchar_t* mode;
  bool multiProcess;
  const wchar_t* pageFile;  // expected page-process file in the bin folder, when multi-process
};

class SingleProcessRule : public testing::TestWithParam<NameCase> {};

TEST_P(SingleProcessRule, PageProcessFileOnlyWhenItExists) {
  const NameCase& c = GetParam();
  HostRun h = runHost(std::wstring(L"library ") + c.mode);
  ASSERT_EQ(h.report.count(key::kResult), 1u) << "no report";
  EXPECT_EQ(h.report[key::kResult], "-1");
  EXPECT_EQ(h.report[key::kSingleProcess], c.multiProcess ? "0" : "1");
  const std::string expected = c.multiProcess ? lower(narrow(binFolder() + L"\\" + c.pageFile)) : "";
  EXPECT_EQ(lower(h.report[key::kSubprocess]), expected);
  EXPECT_EQ(h.report[key::kQuitFrom], "host window timer");
  expectCleanEnd(h);
}

INSTANTIATE_TEST_SUITE_P(Names, SingleProcessRule,
                         testing::Values(NameCase{L"render", true, L"render.exe"},
                                         NameCase{L"absolute", true, L"lifecycle_host.exe"},
                                         NameCase{L"absent", false, nullptr}, NameCase{L"null", false, nullptr},
                                         NameCase{L"empty", false, nullptr}, NameCase{L"long", false, nullptr}));

TEST(InitLibrary, StartsRenderExeForPagesAndFillsItsSettings) {
  HostRun h = runHost(L"library render page");
  ASSERT_EQ(h.report[key::kResult], "-1");
  EXPECT_EQ(h.report[key::kBrowserCreated], "1");
  const std::string cache = localAppData() + "\\lifecycle_host\\cache";
  EXPECT_EQ(lower(h.report[key::kCachePath]), lower(cache));
  EXPECT_EQ(lower(h.report[key::kLogFile]), lower(cache + "\\debug.log"));
  expectFields(h.report, {
                             {key::kLocale, "zh-CN"},
                             {key::kMultiThreadedMessageLoop, "0"},
                             {key::kWindowless, "0"},
                             {key::kExecute, ",sandbox"},  // the sandbox record reaches the engine
                             {key::kHostPpapi, "1"},
                             {key::kCustomSchemes, "xpack,0,1,1;file,0,1,1"},
                             {key::kCookieSchemes, "http,https"},
                         });
  EXPECT_NE(h.report[key::kInitialize].find("sandbox=set"), std::string::npos) << h.report[key::kInitialize];
  // render.exe served the page and ended with its start function's result when the
  // engine shut down.
  ASSERT_NE(h.report[key::kPagePid], "");
  EXPECT_EQ(lower(h.report[key::kPageImage]), "render.exe");
  EXPECT_EQ(h.report[key::kPageExitCode], "0");
  expectCleanEnd(h);
}

TEST(InitBrowser, TakesItsSettingsFromTheHostsCommandLine) {
  HostRun h = runHost(
      L"browser page --cache-path=C:\\lifecycle\\cache --off-screen-rendering-enabled --multi-threaded-message-loop");
  ASSERT_EQ(h.report[key::kResult], "-1");
  expectFields(h.report, {
                             {key::kCachePath, "C:\\lifecycle\\cache"},
                             {key::kWindowless, "1"},
                             {key::kMultiThreadedMessageLoop, "0"},  // always off
                             {key::kSingleProcess, "0"},
                             {key::kSubprocess, ""},  // the host's own executable serves pages
                             {key::kLocale, ""},
                             {key::kLogFile, ""},
                             {key::kQuitFrom, "other thread"},
                             // QuitLoop from a worker thread reaches the engine on its UI thread.
                             {key::kEngineQuitThread, "0"},  // TID_UI
                             {key::kHostPpapi, "1"},
                             {key::kPageExitCode, "0"},
                         });
  // The host's own executable ran as the page process through the same start function:
  // it got no plug-in switch, and ended with the start function's result.
  expectFields(h.page, {{key::kPagePpapi, "0"}, {key::kPageExecute, "renderer,sandbox"}, {key::kPageResult, "0"}});
  EXPECT_EQ(lower(h.report[key::kPageImage]), "lifecycle_host.exe");
  expectCleanEnd(h);
}

TEST(LoopExports, DoNothingBeforeAStartAndAfterTheShutDown) {
  HostRun h = runHost(L"early");
  ASSERT_EQ(h.report[key::kResult], "-1");
  expectFields(h.report, {{key::kEarlyEngineCalls, "0"},
                          {key::kEarlyUninitResult, "0"},
                          {key::kAfterShutdownLoopReturned, "1"},
                          // Without switches InitBrowser leaves these unset.
                          {key::kCachePath, ""},
                          {key::kWindowless, "0"}});
  expectCleanEnd(h);
}

TEST(LoopExports, RefusedEngineStartIsReportedAndLeavesThemInert) {
  HostRun h = runHost(L"refused");
  expectFields(h.report, {{key::kResult, "-2"}, {key::kEngineCallsAfter, "0"}, {key::kUninitResult, "0"}});
  EXPECT_NE(h.report[key::kEngineThreadsAfter], "0") << "the library shut down an engine it did not start";
  EXPECT_EQ(h.run.exitCode, 0u);
}

// render.exe ends with its start function's result, whatever kind of process it is.
struct RenderCase {
  const wchar_t* args;
  DWORD exitCode;
};

class RenderExe : public testing::TestWithParam<RenderCase> {};

TEST_P(RenderExe, EndsWithTheStartFunctionsResult) {
  const ProgramRun run = runProgram(L"render.exe", GetParam().args);
  EXPECT_EQ(run.exitCode, GetParam().exitCode);
  EXPECT_TRUE(run.leftChildren.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, RenderExe,
                         testing::Values(RenderCase{L"--type=renderer", 1},  // page process without a host link
                                         RenderCase{L"--type=gpu-process", 0},
                                         RenderCase{L"", static_cast<DWORD>(-1)}));  // no sub-process: a host

}  // namespace
