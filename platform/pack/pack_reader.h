#pragma once
// Reads packs (FORMAT.md) from untrusted sources: open() checks the header and every
// record against the source's size before any entry is found or read.
#include <cstdint>
#include <string>
#include <vector>

#include "ipc/wire/wide.h"
#include "platform/pack/pack_source.h"

namespace quorvex {

struct PackEntry {
  std::string path;  // normal form, UTF-8
  uint32_t offset = 0;
  uint32_t size = 0;
};

class PackReader {
 public:
  // The source must outlive the reader. False (and no entries) for any damage.
  bool open(PackSource& source);

  const std::vector<PackEntry>& entries() const { return entries_; }
  // The first entry that the asked path names (see FORMAT.md), or null.
  const PackEntry* find(const std::string& utf8Path) const;
  const PackEntry* find(const zolv::wchar16* path, size_t length) const;
  // Reads an entry of this reader's table into dst, which holds entry.size bytes.
  bool read(const PackEntry& entry, void* dst) const;

 private:
  PackSource* source_ = nullptr;
  std::vector<PackEntry> entries_;
};

}  // namespace quorvex
