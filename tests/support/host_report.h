#pragma once
// For tests that run a test host of the bin folder as a process of its own and read
// the key=value lines it writes to its report file.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace tessark_test {

typedef std::map<std::string, std::string> Report;

// The folder of the running test program, where the hosts and DLLs are built.
inline std::wstring binFolder() {
  wchar_t p[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, p, MAX_PATH);
  std::wstring s(p);
  return s.substr(0, s.rfind(L'\\'));
}

// Lines "key=value"; others are skipped. Empty when the file is missing.
inline Report readReport(const std::wstring& path) {
  Report r;
  std::ifstream in(path.c_str(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) r[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return r;
}

inline std::string field(const Report& r, const char* key) {
  const auto it = r.find(key);
  return it == r.end() ? "<missing>" : it->second;
}

// Fields of a report as a table: key and expected text.
inline void expectFields(const Report& r, std::initializer_list<std::pair<const char*, std::string>> fields) {
  for (const auto& f : fields) EXPECT_EQ(field(r, f.first), f.second) << f.first;
}

// Runs <bin>\<program> "<report file>" <args> as a process of its own, waits for it within
// the bound (ending it and failing after that), expects exit code 0 and gives its report.
inline Report runTestHost(const wchar_t* program, const std::wstring& args, DWORD boundMs) {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring reportPath = std::wstring(tmp) + program + L"_report" + std::to_wstring(GetCurrentProcessId());
  DeleteFileW(reportPath.c_str());
  std::wstring line = L"\"" + binFolder() + L"\\" + program + L"\" \"" + reportPath + L"\" " + args;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  Report r;
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start the test host: " << GetLastError();
    return r;
  }
  if (WaitForSingleObject(pi.hProcess, boundMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the test host did not end within " << boundMs << " ms";
    TerminateProcess(pi.hProcess, 99);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(pi.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  r = readReport(reportPath);
  DeleteFileW(reportPath.c_str());
  return r;
}

}  // namespace tessark_test
