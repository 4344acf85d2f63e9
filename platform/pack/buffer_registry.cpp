/*
 * Hands out heap buffers and keeps each one owned in a mutex-guarded map keyed by its address, so
 * a pointer is looked up before anything is freed.
 */
#include "platform/pack/buffer_registry.h"

#include <new>

namespace quorvex {

void* BufferRegistry::allocate(size_t size) {
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size ? size : 1]);
  if (!buffer) return nullptr;
  void* p = buffer.get();
  try {
    std::lock_guard<std::mutex> hold(lock_);
    buffers_.emplace(p, std::move(buffer));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return p;
}

bool BufferRegistry::release(void* p) {
  // Declared before the lock, so destroyed after it: the memory is freed outside the mutex.
  std::unique_ptr<unsigned char[]> doomed;
  std::lock_guard<std::mutex> hold(lock_);
  auto it = buffers_.find(p);
  if (it == buffers_.end()) return false;
  doomed = std::move(it->second);
  buffers_.erase(it);
  return true;
}

size_t BufferRegistry::live() const {
  std::lock_guard<std::mutex> hold(lock_);
  return buffers_.size();
}

}  // namespace quorvex
