#include "packscheme/url_decode.h"

#include <cstdint>

#include "packscheme/utf8_to_wide.h"

namespace scheme_test {

namespace {

// Escape digits are not checked: whatever follows "%" counts from "0".
int digitValue(uint8_t c) {
  if (c >= 'A' && c <= 'F') return c - 55;
  if (c >= 'a' && c <= 'f') return c - 87;
  return c - 48;
}

}  // namespace

bool urlDecode(const std::string& source, zolv::wstring16& target) {
  target.clear();
  std::string bytes;
  bytes.reserve(source.size());
  const size_t n = source.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = source[i];
    if (c == '%' && n - i > 2) {
      const int value =
          16 * digitValue(static_cast<uint8_t>(source[i + 1])) + digitValue(static_cast<uint8_t>(source[i + 2]));
      bytes.push_back(static_cast<char>(static_cast<uint8_t>(value & 0xFF)));
      i += 2;
    } else if (c == '+') {
      bytes.push_back(' ');
    } else {
      bytes.push_back(c);
    }
  }
  const size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  zolv::wstring16 wide = utf8ToWide(bytes);
  if (wide.size() > kMaxDecodedUnits) return false;
  target.swap(wide);
  return true;
}

}  // namespace scheme_test
