#pragma once
// Constants and little-endian helpers of the pack file format (see FORMAT.md). Portable:
// no Windows header, so the reader and writer build natively for tests and fuzzing.
#include <cstddef>
#include <cstdint>

namespace quorvex {

constexpr uint8_t kPackMagic[4] = {'Q', 'V', 'P', 'K'};
constexpr uint16_t kPackVersion = 1;
constexpr size_t kHeaderSize = 16;
// data offset, data size, path length
constexpr size_t kRecordFixedSize = 4 + 4 + 2;
constexpr size_t kMaxPathBytes = 0xFFFF;
// Bound the memory a reader spends on one table, whatever the header claims.
constexpr uint32_t kMaxTableBytes = 16u << 20;
constexpr uint32_t kMaxEntries = 1u << 20;
// Offsets and sizes are 32-bit: a whole pack stays below 4 GiB.
constexpr uint64_t kMaxPackBytes = 0xFFFFFFFFull;

inline uint16_t loadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t loadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void storeU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void storeU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace quorvex
