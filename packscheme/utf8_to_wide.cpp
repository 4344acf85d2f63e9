/*
 * Converts one sequence at a time: the lead byte fixes the length and the smallest code allowed,
 * each continuation byte adds six bits, and the finished code is checked before it is written. Bad
 * input never stops the conversion, and every round consumes at least one byte, so the loop ends.
 */
#include "packscheme/utf8_to_wide.h"

#include <cstdint>

namespace scheme_test {

namespace {

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

zolv::wstring16 utf8ToWide(const std::string& bytes) {
  zolv::wstring16 out;
  out.reserve(bytes.size());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t lead = static_cast<uint8_t>(bytes[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<zolv::wchar16>(lead));
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t code = 0;
    uint32_t minimum = 0;
    // C0 and C1 could only begin overlong forms, so they match no branch; length stays 0 and each
    // gives one replacement.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07, minimum = 0x10000;
    }
    // A sequence that breaks off gives one replacement for what was read of it; the
    // byte that broke it starts the next sequence.
    size_t used = 1;
    bool valid = length != 0;
    while (valid && used < length) {
      if (i + used >= n || !isContinuation(static_cast<uint8_t>(bytes[i + used]))) {
        valid = false;
        break;
      }
      code = (code << 6) | (static_cast<uint8_t>(bytes[i + used]) & 0x3F);
      ++used;
    }
    i += used;
    // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800, and its three bytes
    // give one replacement.
    if (!valid || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      out.push_back(kReplacementCharacter);
    } else if (code >= 0x10000) {
      // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
      code -= 0x10000;
      out.push_back(static_cast<zolv::wchar16>(0xD800 + (code >> 10)));
      out.push_back(static_cast<zolv::wchar16>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<zolv::wchar16>(code));
    }
  }
  return out;
}

}  // namespace scheme_test
