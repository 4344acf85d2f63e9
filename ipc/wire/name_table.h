#pragma once
// A table of entries keyed by the name hash of their name: the request tables of both
// call engines, the bridges' tables and the functions and properties of the page object.
// Filled at set-up and only read afterwards, so it takes no lock; a second entry under a
// hash already present is dropped and the first one stays. Portable.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "ipc/wire/name_hash.h"

namespace zolv {

template <typename Entry>
class NameTable {
 public:
  // False, keeping the first entry, when the table holds the name's hash already.
  bool add(const char* name, Entry entry) {
    return entries_.emplace(nameHash(name, std::strlen(name)), std::move(entry)).second;
  }

  // The entry under the hash, or null.
  const Entry* find(uint32_t hash) const {
    auto it = entries_.find(hash);
    return it == entries_.end() ? nullptr : &it->second;
  }
  const Entry* find(const std::string& name) const { return find(nameHash(name)); }
  bool contains(const char* name) const { return find(nameHash(name, std::strlen(name))) != nullptr; }

  size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }

 private:
  std::map<uint32_t, Entry> entries_;
};

}  // namespace zolv
