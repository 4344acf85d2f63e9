#pragma once
// A test host of the bin folder as a process of its own, with a fresh report file as its
// first argument. HostProcess is for tests that act on the host while it runs (find its
// windows, send it messages) before they wait for its report; runTestHost only waits.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "child_processes.h"
#include "host_report.h"

namespace tessark_test {

struct HostRun {
  Report report;
  DWORD exitCode = 0xffffffffu;
  std::vector<DWORD> leftChildren;  // processes it started that outlived it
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
    reportPath_ = std::wstring(tmp) + program + L"_report" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    DeleteFileW(reportPath_.c_str());
    std::wstring line = L"\"" + binFolder() + L"\\" + program + L".exe\" \"" + reportPath_ + L"\"";
    if (!args.empty()) line += L" " + args;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &info_)) {
      ADD_FAILURE() << "cannot start the host: " << GetLastError();
      info_ = PROCESS_INFORMATION();
    }
  }
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;
  ~HostProcess() {
    if (!info_.hProcess) return;
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, kKillWaitMs);
    close();
  }

  DWORD pid() const { return info_.dwProcessId; }

  // What the host has reported so far (hosts that report while they run replace the
  // file whole).
  Report reportSoFar() const { return readReport(reportPath_); }

  // Ends the host as a crash would.
  void kill() {
    if (!info_.hProcess) return;
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, kKillWaitMs);
  }

  // Waits for the end, at most boundMs (then ends it by force and fails).
  HostRun finish(DWORD boundMs) {
    HostRun run;
    if (!info_.hProcess) return run;
    if (WaitForSingleObject(info_.hProcess, boundMs) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the host did not end within " << boundMs << " ms";
      TerminateProcess(info_.hProcess, 99);
      WaitForSingleObject(info_.hProcess, kKillWaitMs);
    }
    GetExitCodeProcess(info_.hProcess, &run.exitCode);
    run.leftChildren = liveChildrenOf(info_.dwProcessId, info_.hProcess);
    close();
    run.report = readReport(reportPath_);
    DeleteFileW(reportPath_.c_str());
    return run;
  }

 private:
  static const DWORD kKillWaitMs = 5000;
  void close() {
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
    info_ = PROCESS_INFORMATION();
  }

  std::wstring reportPath_;
  PROCESS_INFORMATION info_ = {};
};

// Runs <bin>\<program>.exe "<report file>" <args>, waits for it within the bound (ending
// it and failing after that), expects exit code 0 and gives its report.
inline Report runTestHost(const std::wstring& program, const std::wstring& args, DWORD boundMs) {
  HostRun run = HostProcess(program, args).finish(boundMs);
  EXPECT_EQ(run.exitCode, 0u) << "exit code of " << std::string(program.begin(), program.end());
  return run.report;
}

}  // namespace tessark_test
