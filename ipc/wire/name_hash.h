#pragma once
// The 32-bit key of every table keyed by a name. Seed 0; for each character c (a byte
// taken as signed, or a 16-bit unit): seed ^= c + 0x9e3779b9 + (seed << 6) + (seed >> 2).
// Tables hold one entry per hash and compare hashes only.
#include <cstdint>
#include <string>

#include "ipc/wire/wide.h"

namespace zolv {

inline uint32_t nameHash(const char* text, size_t length) {
  uint32_t seed = 0;
  for (size_t i = 0; i < length; ++i) {
    const uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i])));
    seed ^= c + 0x9e3779b9u + (seed << 6) + (seed >> 2);
  }
  return seed;
}

inline uint32_t nameHash(const std::string& text) { return nameHash(text.data(), text.size()); }

inline uint32_t nameHash(const wstring16& text) {
  uint32_t seed = 0;
  for (wchar16 unit : text) {
    const uint32_t c = static_cast<uint16_t>(unit);
    seed ^= c + 0x9e3779b9u + (seed << 6) + (seed >> 2);
  }
  return seed;
}

}  // namespace zolv
