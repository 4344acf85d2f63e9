/*
 * Parses a pack's header and entry table into memory, then finds entries by path and reads their
 * bytes from the source on demand. open must succeed first: until then there are no entries and
 * read returns false. Both find overloads end in the same linear scan, which normalizes the asked
 * path once and compares it with each stored one.
 */
#include "platform/pack/pack_reader.h"

#include <cstring>

#include "platform/pack/entry_path.h"
#include "platform/pack/pack_format.h"

namespace quorvex {

bool PackReader::open(PackSource& source) {
  source_ = nullptr;
  entries_.clear();
  const uint64_t fileSize = source.size();
  if (fileSize < kHeaderSize || fileSize > kMaxPackBytes) return false;

  uint8_t header[kHeaderSize];
  if (!source.read(0, header, sizeof header)) return false;
  if (std::memcmp(header, kPackMagic, sizeof kPackMagic) != 0) return false;
  if (loadU16(header + 4) != kPackVersion || loadU16(header + 6) != 0) return false;
  const uint32_t count = loadU32(header + 8);
  const uint32_t tableSize = loadU32(header + 12);
  if (tableSize > kMaxTableBytes || tableSize > fileSize - kHeaderSize) return false;
  // Every record takes at least its fixed part and one path byte.
  if (count > tableSize / (kRecordFixedSize + 1)) return false;

  std::vector<uint8_t> table(tableSize);
  if (tableSize && !source.read(kHeaderSize, table.data(), tableSize)) return false;

  const uint64_t dataStart = kHeaderSize + static_cast<uint64_t>(tableSize);
  std::vector<PackEntry> entries;
  entries.reserve(count);
  size_t pos = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // pos never passes tableSize, so this unsigned subtraction cannot wrap.
    if (tableSize - pos < kRecordFixedSize) return false;
    PackEntry e;
    e.offset = loadU32(&table[pos]);
    e.size = loadU32(&table[pos + 4]);
    const size_t pathLength = loadU16(&table[pos + 8]);
    pos += kRecordFixedSize;
    if (pathLength == 0 || pathLength > tableSize - pos) return false;
    std::string stored(reinterpret_cast<const char*>(&table[pos]), pathLength);
    pos += pathLength;
    // A stored path must already be in normal form: "a//b" normalizes to "a/b", differs from what
    // was stored, and fails the whole pack.
    if (!normalEntryPath(stored, e.path) || e.path != stored) return false;
    // Summed in 64 bits: offset 0xFFFFFFFF with size 2 would wrap to 1 in 32 bits and pass the
    // check below.
    const uint64_t end = static_cast<uint64_t>(e.offset) + e.size;
    if (e.offset < dataStart || end > fileSize) return false;
    entries.push_back(std::move(e));
  }
  // Bytes left over after the last record also count as damage.
  if (pos != tableSize) return false;

  // Members are set only after every record has passed, so a failed open leaves the reader empty.
  entries_ = std::move(entries);
  source_ = &source;
  return true;
}

const PackEntry* PackReader::find(const std::string& utf8Path) const {
  std::string asked;
  if (!normalEntryPath(utf8Path, asked)) return nullptr;
  for (const PackEntry& e : entries_)
    if (sameEntryPath(e.path, asked)) return &e;
  return nullptr;
}

const PackEntry* PackReader::find(const zolv::wchar16* path, size_t length) const {
  std::string utf8;
  if (!utf16ToUtf8(path, length, utf8)) return nullptr;
  return find(utf8);
}

bool PackReader::read(const PackEntry& entry, void* dst) const {
  if (!source_) return false;
  return source_->read(entry.offset, dst, entry.size);
}

}  // namespace quorvex
