// Host table entries that call back into the library while it calls them: a view
// closed from the notice of its own creation, every view closed from one view's notices,
// a view closed by the host while its page waits on the host's answer (after calling
// back into that waiting page).
// Each case runs reentry_host.exe as a process of its own, in single-process mode and
// with page processes, and reads its report.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "../support/host_report.h"
#include "reentry_host_report.h"

namespace {

namespace key = reentry_host_report;

using tessark_test::Report;

const DWORD kHostBoundMs = 60000;

Report runHost(const std::wstring& args, DWORD* exitCode) {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring reportPath = std::wstring(tmp) + L"reentry_report" + std::to_wstring(GetCurrentProcessId());
  DeleteFileW(reportPath.c_str());
  std::wstring line = L"\"" + tessark_test::binFolder() + L"\\reentry_host.exe\" \"" + reportPath + L"\" " + args;
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  *exitCode = 99;
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start reentry_host: " << GetLastError();
    return Report();
  }
  if (WaitForSingleObject(pi.hProcess, kHostBoundMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "reentry_host did not end within " << kHostBoundMs << " ms";
    TerminateProcess(pi.hProcess, 99);
  }
  GetExitCodeProcess(pi.hProcess, exitCode);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  Report r = tessark_test::readReport(reportPath);
  DeleteFileW(reportPath.c_str());
  return r;
}

struct Case {
  const wchar_t* args;
  const char* views;          // views the host opened
  const char* closed;         // closed notices: every browser but the last one
  const char* invokes = "0";  // the page's calls of the host's invokeMethod
  const char* deep = "-";     // what the page answered the host inside that call
};

class Reentry : public ::testing::TestWithParam<Case> {};

TEST_P(Reentry, LoopEndsByItselfAndEveryViewIsGone) {
  const Case& c = GetParam();
  DWORD exitCode = 0;
  const Report r = runHost(c.args, &exitCode);
  EXPECT_EQ(0u, exitCode) << "the host did not end cleanly";
  tessark_test::expectFields(r, {{key::kLoopReturned, "1"},
                                 {key::kViewsOpened, c.views},
                                 {key::kCreated, c.views},
                                 {key::kViewsLeft, "0"},
                                 {key::kClosedNotices, c.closed},
                                 {key::kInvokes, c.invokes},
                                 {key::kDeepAnswer, c.deep}});
  EXPECT_EQ(0u, r.count(key::kQuitByBound)) << "the loop had to be quit by the host's bound";
  std::printf("reentry %ls: %s views, callbacks nested %s deep\n", c.args,
              tessark_test::field(r, key::kViewsOpened).c_str(), tessark_test::field(r, key::kDeepestNesting).c_str());
  std::fflush(stdout);
}

INSTANTIATE_TEST_SUITE_P(Modes, Reentry,
                         ::testing::Values(Case{L"close-self", "1", "0"}, Case{L"close-all", "2", "1"},
                                           Case{L"close-self pages", "1", "0"}, Case{L"close-all pages", "2", "1"},
                                           Case{L"invoke-close pages", "1", "0", "1"},
                                           Case{L"invoke-deep pages", "1", "0", "1", "1|echo:deep"},
                                           Case{L"invoke-deep", "1", "0", "1", "1|echo:deep"}));

}  // namespace
