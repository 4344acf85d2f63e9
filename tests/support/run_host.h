#pragma once
// Runs a test host of the bin folder as a process of its own with its report file as the
// first argument, waits a bounded time, and gives what it reported.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host_report.h"

namespace tessark_test {

struct HostRun {
  Report report;
  DWORD exitCode = 0xffffffffu;
};

// `program` is the file name in the bin folder; `args` follow the report path.
inline HostRun runHostProgram(const std::wstring& program, const std::wstring& args, DWORD boundMs) {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring reportPath =
      std::wstring(tmp) + program + L"_report" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  DeleteFileW(reportPath.c_str());
  std::wstring line = L"\"" + binFolder() + L"\\" + program + L"\" \"" + reportPath + L"\"";
  if (!args.empty()) line += L" " + args;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  HostRun run;
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start the host: " << GetLastError();
    return run;
  }
  if (WaitForSingleObject(pi.hProcess, boundMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the host did not end within " << boundMs << " ms";
    TerminateProcess(pi.hProcess, 99);
    WaitForSingleObject(pi.hProcess, boundMs);
  }
  GetExitCodeProcess(pi.hProcess, &run.exitCode);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  run.report = readReport(reportPath);
  DeleteFileW(reportPath.c_str());
  return run;
}

}  // namespace tessark_test
