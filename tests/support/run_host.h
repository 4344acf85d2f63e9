#pragma once
// Runs a test host of the bin folder as a process of its own with a fresh report file
// as its first argument, waits for it with a bound and gives back what it reported.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host_report.h"

namespace tessark_test {

inline Report runTestHost(const std::wstring& exe, const std::wstring& args, DWORD boundMs) {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring reportPath = std::wstring(tmp) + exe + L"_report" + std::to_wstring(GetCurrentProcessId());
  DeleteFileW(reportPath.c_str());
  std::wstring line = L"\"" + binFolder() + L"\\" + exe + L".exe\" \"" + reportPath + L"\" " + args;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start the test host: " << GetLastError();
    return Report();
  }
  if (WaitForSingleObject(pi.hProcess, boundMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the test host did not end within " << boundMs << " ms";
    TerminateProcess(pi.hProcess, 99);
    WaitForSingleObject(pi.hProcess, boundMs);
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(pi.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u) << "exit code of the test host";
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  Report r = readReport(reportPath);
  DeleteFileW(reportPath.c_str());
  return r;
}

}  // namespace tessark_test
