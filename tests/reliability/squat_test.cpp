// A foreign local process predicts the pipe names of a host's first page process and
// takes them first (pipe_squatter.exe, started before the host runs). The host draws new
// names when its own pipe's name is taken, and nothing the foreigner writes on a page's
// pipe reaches the host's tables: the host reads only a pipe that its own page process
// serves (and a page only one that its host serves).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "../support/host_report.h"

namespace {

using tessark_test::Report;

const DWORD kBoundMs = 120000;

struct Squat {
  const wchar_t* names;     // which pipes the squatter takes
  const char* echo;         // callJSMethod into the page afterwards
  const char* squatterKey;  // what the squatter reports of its attack
  const char* squatterSaw;
};

class SquattedPipes : public ::testing::TestWithParam<Squat> {};

TEST_P(SquattedPipes, ReachNothingOfTheHost) {
  const Squat& c = GetParam();
  const std::wstring bin = tessark_test::binFolder();
  const std::wstring tag = std::to_wstring(GetCurrentProcessId());
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring hostReport = std::wstring(tmp) + L"squat_host_" + tag, squatReport = bin + L"\\squat_" + tag;
  DeleteFileW(hostReport.c_str());
  DeleteFileW(squatReport.c_str());

  // The host is made first, held before it runs, so that its process id is known.
  std::wstring hostLine = L"\"" + bin + L"\\bounded_host.exe\" \"" + hostReport + L"\" squatted pages";
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION host = {};
  ASSERT_TRUE(
      CreateProcessW(nullptr, &hostLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &host));
  const std::wstring readyName = L"Local\\tessark_squat_ready_" + tag;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
  std::wstring squatLine = L"\"" + bin + L"\\pipe_squatter.exe\" " + c.names + L" " +
                           std::to_wstring(host.dwProcessId) + L" " + readyName + L" \"" + squatReport + L"\"";
  PROCESS_INFORMATION squatter = {};
  const bool started =
      CreateProcessW(nullptr, &squatLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &squatter) != FALSE;
  const bool inPlace = started && WaitForSingleObject(ready, 30000) == WAIT_OBJECT_0;
  ResumeThread(host.hThread);
  const bool hostEnded = WaitForSingleObject(host.hProcess, kBoundMs) == WAIT_OBJECT_0;
  if (!hostEnded) TerminateProcess(host.hProcess, 99);
  DWORD hostExit = 99;
  GetExitCodeProcess(host.hProcess, &hostExit);
  if (started) {
    TerminateProcess(squatter.hProcess, 0);
    WaitForSingleObject(squatter.hProcess, 5000);
    CloseHandle(squatter.hThread);
    CloseHandle(squatter.hProcess);
  }
  CloseHandle(host.hThread);
  CloseHandle(host.hProcess);
  CloseHandle(ready);
  ASSERT_TRUE(inPlace) << "the squatter did not get ready";
  EXPECT_TRUE(hostEnded) << "the host did not end within its bound";
  EXPECT_EQ(0u, hostExit);

  const Report squat = tessark_test::readReport(squatReport);
  const Report r = tessark_test::readReport(hostReport);
  DeleteFileW(squatReport.c_str());
  DeleteFileW(hostReport.c_str());
  tessark_test::expectFields(squat, {{c.squatterKey, c.squatterSaw}});
  tessark_test::expectFields(r, {{"view", "1"}, {"squat_invokes", "0"}, {"echo_after", c.echo}, {"finished", "1"}});
  std::printf("squat %ls: squatter %s=%s, host answered %s\n", c.names, c.squatterKey,
              tessark_test::field(squat, c.squatterKey).c_str(), tessark_test::field(r, "echo_after").c_str());
  std::fflush(stdout);
}

INSTANTIATE_TEST_SUITE_P(Names, SquattedPipes,
                         ::testing::Values(
                             // The host's own pipe name is taken: it draws another pair and its page works.
                             Squat{L"srv", "1|echo:after", "untaken", "0"},
                             // The page's pipe is taken under it: the host opens it, sees who serves it and
                             // closes it; that page has no channel, so the call into it fails.
                             Squat{L"cli", "0|", "host_opened", "1"}));

}  // namespace
