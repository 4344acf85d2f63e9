#pragma once
// The key=value lines a test host writes to its report file, as its test reads them.
// running_host.h starts the hosts.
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

}  // namespace tessark_test
