#pragma once
// Builds a pack (FORMAT.md) in memory from entries added one by one.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace quorvex {

class PackWriter {
 public:
  // Adds an entry under the normal form of path (UTF-8, `/` or `\`). False, with a reason,
  // for a path without a normal form, a duplicate (ASCII case ignored) or a full pack.
  bool add(const std::string& path, std::vector<uint8_t> data, std::string* error = nullptr);
  size_t count() const { return entries_.size(); }
  // The whole pack file.
  std::vector<uint8_t> finish() const;

 private:
  struct Item {
    std::string path;
    std::vector<uint8_t> data;
  };
  std::vector<Item> entries_;
  std::unordered_set<std::string> folded_;  // paths with ASCII letters lowered
  uint64_t tableBytes_ = 0;
  uint64_t dataBytes_ = 0;
};

}  // namespace quorvex
