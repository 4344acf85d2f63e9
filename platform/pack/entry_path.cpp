#include "platform/pack/entry_path.h"

#include <cstdint>

namespace quorvex {
namespace {

void appendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    size_t extra;
    uint32_t cp, min;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
      min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
      min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
      min = 0x10000;
    } else
      return false;
    if (s.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      uint8_t d = static_cast<uint8_t>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool utf16ToUtf8(const zolv::wchar16* text, size_t length, std::string& out) {
  out.clear();
  for (size_t i = 0; i < length; ++i) {
    uint32_t u = static_cast<uint16_t>(text[i]);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= length) return false;
      uint32_t low = static_cast<uint16_t>(text[i + 1]);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
    appendUtf8(u, out);
  }
  return true;
}

bool normalEntryPath(const std::string& utf8, std::string& out) {
  out.clear();
  if (!validUtf8(utf8)) return false;
  size_t i = 0;
  while (i < utf8.size()) {
    while (i < utf8.size() && (utf8[i] == '/' || utf8[i] == '\\')) ++i;
    size_t end = i;
    while (end < utf8.size() && utf8[end] != '/' && utf8[end] != '\\') ++end;
    // Only separators were left, so a trailing one adds no empty component.
    if (end == i) break;
    std::string part = utf8.substr(i, end - i);
    if (part == "." || part == "..") return false;
    if (!out.empty()) out += '/';
    out += part;
    i = end;
  }
  return !out.empty();
}

bool sameEntryPath(const std::string& stored, const std::string& asked) {
  if (stored.size() != asked.size()) return false;
  for (size_t i = 0; i < stored.size(); ++i)
    if (asciiLower(stored[i]) != asciiLower(asked[i])) return false;
  return true;
}

std::string foldedEntryPath(const std::string& path) {
  std::string folded = path;
  for (char& c : folded) c = asciiLower(c);
  return folded;
}

}  // namespace quorvex
