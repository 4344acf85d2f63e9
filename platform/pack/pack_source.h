#pragma once
// Random access to the bytes of a pack: a file in the library, memory in tests and fuzzing.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorvex {

class PackSource {
 public:
  virtual ~PackSource() = default;
  virtual uint64_t size() const = 0;
  // Reads exactly n bytes at offset; false when any of them is not there.
  virtual bool read(uint64_t offset, void* dst, size_t n) = 0;
};

// Bytes owned by the caller, alive while the source is used.
class MemorySource : public PackSource {
 public:
  MemorySource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  uint64_t size() const override { return size_; }
  bool read(uint64_t offset, void* dst, size_t n) override {
    if (offset > size_ || n > size_ - offset) return false;
    if (n) std::memcpy(dst, data_ + offset, n);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace quorvex
