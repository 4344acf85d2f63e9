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

// One run of a host that a test acts on while it runs (finds its windows, sends it
// messages) before it waits for the report.
struct HostRun {
  Report report;
  DWORD exitCode = 0xffffffffu;
};

// One run of a host: started by the constructor, ended by finish (or, when a test
// returned early, ended by force in the destructor).
class HostProcess {
 public:
  // `program` is the name of a program in the bin folder without ".exe"; `args` follow
  // the report path.
  HostProcess(const std::wstring& program, const std::wstring& args) {
    wchar_t tmp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, tmp);
    reportPath = std::wstring(tmp) + program + L"_report" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    DeleteFileW(reportPath.c_str());
    std::wstring line = L"\"" + binFolder() + L"\\" + program + L".exe\" \"" + reportPath + L"\"";
    if (!args.empty()) line += L" " + args;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &info)) {
      ADD_FAILURE() << "cannot start the host: " << GetLastError();
      info = PROCESS_INFORMATION();
    }
  }
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;
  ~HostProcess() {
    if (!info.hProcess) return;
    TerminateProcess(info.hProcess, 99);
    WaitForSingleObject(info.hProcess, kKillWaitMs);
    close();
  }

  DWORD pid() const { return info.dwProcessId; }

  // Waits for the end, at most boundMs (then ends it by force and fails).
  HostRun finish(DWORD boundMs) {
    HostRun run;
    if (!info.hProcess) return run;
    if (WaitForSingleObject(info.hProcess, boundMs) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the host did not end within " << boundMs << " ms";
      TerminateProcess(info.hProcess, 99);
      WaitForSingleObject(info.hProcess, kKillWaitMs);
    }
    GetExitCodeProcess(info.hProcess, &run.exitCode);
    close();
    run.report = readReport(reportPath);
    DeleteFileW(reportPath.c_str());
    return run;
  }

 private:
  static const DWORD kKillWaitMs = 5000;
  void close() {
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    info = PROCESS_INFORMATION();
  }

  std::wstring reportPath;
  PROCESS_INFORMATION info = {};
};

}  // namespace tessark_test
