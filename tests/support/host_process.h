#pragma once
// Runs a test host of the bin folder as a process of its own, with a report file as its
// first argument, and gives the report it wrote. A host that does not end within the
// bound is ended and the test fails.
#include "host_report.h"

namespace tessark_test {

inline Report runHostProcess(const std::wstring& program, const std::wstring& args, DWORD boundMs) {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring reportPath = std::wstring(tmp) + program + L"_report" + std::to_wstring(GetCurrentProcessId());
  DeleteFileW(reportPath.c_str());
  std::wstring line = L"\"" + binFolder() + L"\\" + program + L".exe\" \"" + reportPath + L"\" " + args;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start " << std::string(program.begin(), program.end()) << ": " << GetLastError();
    return Report();
  }
  if (WaitForSingleObject(pi.hProcess, boundMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << std::string(program.begin(), program.end()) << " did not end within " << boundMs << " ms";
    TerminateProcess(pi.hProcess, 99);
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(pi.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  Report r = readReport(reportPath);
  DeleteFileW(reportPath.c_str());
  return r;
}

}  // namespace tessark_test
