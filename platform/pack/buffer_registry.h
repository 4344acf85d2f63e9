#pragma once
// The entry buffers the library has given out. Callers free them through packFreeData;
// the registry makes a second free, or a pointer it never gave, harmless.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

namespace quorvex {

class BufferRegistry {
 public:
  // A new buffer of at least one byte, so an empty entry has a pointer to free; null when
  // memory runs out. Any thread.
  void* allocate(size_t size);
  // True when p was live and is now freed. Any thread.
  bool release(void* p);
  size_t live() const;

 private:
  mutable std::mutex lock_;
  std::map<void*, std::unique_ptr<unsigned char[]>> buffers_;
};

}  // namespace quorvex
