// Access to code pages: what may be read, making code writable for a commit and putting
// the protection back, and the store order that keeps a patched entry consistent for a
// thread that arrives while it is written.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessark::hooks {

// Bytes readable from `at` onwards within committed, accessible memory (at most `want`).
size_t readableBytes(const void* at, size_t want);

// True when every byte of [at, at + size) is in committed memory that may be executed.
bool isExecutable(const void* at, size_t size);

// Makes code ranges writable (still executable: other threads keep running it) and puts
// the old protection back, in reverse order, when restored or destroyed. Not thread-safe:
// owned by the committing thread.
class WritableCode {
 public:
  WritableCode() = default;
  WritableCode(const WritableCode&) = delete;
  WritableCode& operator=(const WritableCode&) = delete;
  ~WritableCode() { restore(); }

  // Reserves room so that later calls allocate nothing.
  void reserve(size_t ranges) { changes_.reserve(ranges); }
  bool add(void* at, size_t size);
  void restore();

 private:
  struct Change {
    void* at;
    size_t size;
    DWORD oldProtection;
  };
  std::vector<Change> changes_;
};

// Writes `size` (>= 2) bytes of code at `at`, which must be writable. A thread that
// enters at `at` meanwhile sees the old code, a two-byte jump to itself, or the new code,
// never a mix: the first two bytes become the self-jump first, then the rest is written,
// then the first two bytes. Two bytes within a cache line are stored in one go.
void writeCode(uint8_t* at, const uint8_t* bytes, size_t size);

}  // namespace tessark::hooks
