#pragma once
// Files for the pack tests under Wine: patterned bytes, files written and read whole, and
// programs next to the test (packtool.exe) run to their end.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace packfiles {

using Bytes = std::vector<uint8_t>;

inline Bytes pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed ^ (i * 7 + (i >> 9)));
  return b;
}

// The test program's folder, without a trailing backslash.
inline std::wstring moduleFolder() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s(path, n);
  return s.substr(0, s.find_last_of(L"\\/"));
}

// Bytes: a vector of bytes or a std::string.
template <typename Container>
void writeFile(const std::wstring& path, const Container& bytes) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good());
}

inline Bytes readFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a program to its end, at most ten seconds; gives its exit code.
inline DWORD runProgram(std::wstring commandLine) {
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                      &pi)) {
    ADD_FAILURE() << "cannot start: error " << GetLastError();
    return ~0u;
  }
  DWORD code = ~0u;
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "program did not end within 10 s";
    TerminateProcess(pi.hProcess, 1);
  } else {
    GetExitCodeProcess(pi.hProcess, &code);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

// packtool.exe, next to the test, packs a folder; gives its exit code.
inline DWORD runPacktool(const std::wstring& folder, const std::wstring& pack) {
  return runProgram(L"\"" + moduleFolder() + L"\\packtool.exe\" \"" + folder + L"\" \"" + pack + L"\"");
}

}  // namespace packfiles
