/*
 * Collects entries in memory and lays them out as one pack: header, record table, then the data in
 * the same order. add normalizes each path, refuses duplicates by folded key, and keeps running
 * totals of table and data bytes. finish relies on those totals for its sizes and offsets and
 * changes nothing, so it can be called again after more adds.
 */
#include "platform/pack/pack_writer.h"

#include <cstring>

#include "platform/pack/entry_path.h"
#include "platform/pack/pack_format.h"

namespace quorvex {
namespace {
bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}
}  // namespace

bool PackWriter::add(const std::string& path, std::vector<uint8_t> data, std::string* error) {
  std::string normal;
  if (!normalEntryPath(path, normal)) return fail(error, "not a valid entry path: " + path);
  if (normal.size() > kMaxPathBytes) return fail(error, "entry path too long: " + path);
  std::string folded = foldedEntryPath(normal);
  if (folded_.count(folded)) return fail(error, "duplicate entry (letter case ignored): " + normal);
  const uint64_t table = tableBytes_ + kRecordFixedSize + normal.size();
  const uint64_t bytes = dataBytes_ + data.size();
  // Checked on the would-be totals before any member changes, so a refused entry leaves the writer
  // as it was. The limits also keep the 32-bit casts in finish from losing bits.
  if (entries_.size() >= kMaxEntries || table > kMaxTableBytes || kHeaderSize + table + bytes > kMaxPackBytes)
    return fail(error, "pack would exceed the format's limits at " + normal);
  folded_.insert(std::move(folded));
  tableBytes_ = table;
  dataBytes_ = bytes;
  entries_.push_back(Item{std::move(normal), std::move(data)});
  return true;
}

std::vector<uint8_t> PackWriter::finish() const {
  std::vector<uint8_t> out(kHeaderSize + tableBytes_);
  std::memcpy(out.data(), kPackMagic, sizeof kPackMagic);
  storeU16(&out[4], kPackVersion);
  storeU16(&out[6], 0);
  storeU32(&out[8], static_cast<uint32_t>(entries_.size()));
  storeU32(&out[12], static_cast<uint32_t>(tableBytes_));
  out.reserve(out.size() + dataBytes_);
  size_t pos = kHeaderSize;
  // Data starts right after the table: a single entry with path "a" has an 11-byte record, so its
  // data is at 16 + 11 = 27.
  uint64_t offset = kHeaderSize + tableBytes_;
  for (const Item& e : entries_) {
    storeU32(&out[pos], static_cast<uint32_t>(offset));
    storeU32(&out[pos + 4], static_cast<uint32_t>(e.data.size()));
    storeU16(&out[pos + 8], static_cast<uint16_t>(e.path.size()));
    std::memcpy(&out[pos + kRecordFixedSize], e.path.data(), e.path.size());
    pos += kRecordFixedSize + e.path.size();
    offset += e.data.size();
  }
  for (const Item& e : entries_) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

}  // namespace quorvex
