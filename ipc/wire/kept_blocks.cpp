#include "ipc/wire/kept_blocks.h"

#include <cstdlib>
#include <mutex>

namespace zolv {
namespace {

struct KeptBlocks {
  std::mutex lock;
  char* buffer = nullptr;  // Pickle::kHeaderSize + bufferCapacity bytes
  uint32_t bufferCapacity = 0;
  std::string text;
};

// Never destroyed: a message may still go on another thread while the process ends.
KeptBlocks& kept() {
  static KeptBlocks* const instance = new KeptBlocks;
  return *instance;
}

bool keepable(size_t bytes) { return bytes >= kMinKeptBytes && bytes <= kMaxKeptBytes; }

}  // namespace

std::pair<char*, uint32_t> takeKeptBuffer(uint32_t atLeast) {
  KeptBlocks& k = kept();
  std::lock_guard<std::mutex> guard(k.lock);
  if (!k.buffer || k.bufferCapacity < atLeast) return {nullptr, 0};
  return {std::exchange(k.buffer, nullptr), std::exchange(k.bufferCapacity, 0)};
}

void keepBuffer(char* buffer, uint32_t capacity) {
  if (keepable(capacity)) {
    KeptBlocks& k = kept();
    std::lock_guard<std::mutex> guard(k.lock);
    if (capacity > k.bufferCapacity) {
      std::swap(buffer, k.buffer);
      std::swap(capacity, k.bufferCapacity);
    }
  }
  std::free(buffer);
}

std::string takeKeptString(size_t atLeast) {
  std::string out;
  KeptBlocks& k = kept();
  std::lock_guard<std::mutex> guard(k.lock);
  if (k.text.capacity() >= atLeast) out.swap(k.text);
  return out;
}

void keepString(std::string&& text) {
  if (!keepable(text.capacity())) return;
  std::string lost;  // freed outside the lock
  KeptBlocks& k = kept();
  std::lock_guard<std::mutex> guard(k.lock);
  if (text.capacity() <= k.text.capacity()) return;
  lost.swap(k.text);
  k.text.swap(text);
  k.text.clear();
}

}  // namespace zolv
