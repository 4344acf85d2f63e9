#pragma once
// What a test host writes for its test: one "key=value" line per entry.
#include <fstream>
#include <map>
#include <string>

namespace tessark_test {

inline void writeReportFile(const std::wstring& path, const std::map<std::string, std::string>& entries) {
  std::ofstream out(path.c_str(), std::ios::binary);
  for (auto& kv : entries) out << kv.first << "=" << kv.second << "\n";
}

}  // namespace tessark_test
