#include "sample_state.h"

#include <cstdio>
#include <cstdlib>

namespace sample {

State& state() {
  static State s;
  return s;
}

std::string utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::wstring wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

void log(const std::wstring& line) {
  if (state().quiet) return;
  std::printf("sample_host: %s\n", utf8(line).c_str());
  std::fflush(stdout);
}

std::map<std::string, std::string> parsePairs(const std::wstring& text) {
  std::map<std::string, std::string> out;
  const std::string s = utf8(text);
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find(';', start);
    if (end == std::string::npos) end = s.size();
    const std::string item = s.substr(start, end - start);
    const size_t eq = item.find('=');
    // An item without '=' is dropped, and a repeated key keeps its last value. Only the first '='
    // splits: "a=b=c" gives a the value "b=c".
    if (eq != std::string::npos) out[item.substr(0, eq)] = item.substr(eq + 1);
    start = end + 1;
  }
  return out;
}

bool pointOf(const std::map<std::string, std::string>& pairs, const std::string& key, Point* out) {
  auto it = pairs.find(key);
  if (it == pairs.end()) return false;
  const size_t comma = it->second.find(',');
  if (comma == std::string::npos) return false;
  // atoi stops at the comma: "180,170" gives 180, then 170 from index 4.
  out->x = std::atoi(it->second.c_str());
  out->y = std::atoi(it->second.c_str() + comma + 1);
  return true;
}

std::wstring packUrl(const std::wstring& entry) {
  std::wstring url = L"xpack:///" + state().moduleFolder + L"\\sample.pack\\" + entry;
  for (auto& c : url)
    if (c == L'\\') c = L'/';
  return url;
}

}  // namespace sample
