#include "code_memory.h"

#include <atomic>
#include <cstring>

namespace tessark::hooks {
namespace {

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr uint8_t kJumpToSelf[2] = {0xEB, 0xFE};

// Walks the regions covering [at, at + want) while `accept` holds for them.
template <typename Accept>
size_t acceptedBytes(const void* at, size_t want, Accept accept) {
  auto p = reinterpret_cast<uintptr_t>(at);
  // A range running past the top of the address space is cut there instead of wrapping.
  const uintptr_t end = p + want < p ? UINTPTR_MAX : p + want;
  while (p < end) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<void*>(p), &info, sizeof info) == 0) break;
    if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) || !accept(info.Protect)) break;
    const uintptr_t regionEnd = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    if (regionEnd <= p) break;
    p = regionEnd;
  }
  const uintptr_t start = reinterpret_cast<uintptr_t>(at);
  // Asking for 0x20 bytes at 0x1FF0 gives 0x10 when the region from 0x2000 is refused.
  return p >= end ? want : (p > start ? p - start : 0);
}

void store2(uint8_t* at, const uint8_t* bytes) {
  uint16_t value;
  std::memcpy(&value, bytes, 2);
  const auto address = reinterpret_cast<uintptr_t>(at);
  if ((address & 63) != 63) {
    // One 16-bit store: atomic for cached memory when it does not cross a line.
    *reinterpret_cast<volatile uint16_t*>(at) = value;
  } else {
    // The pair straddles two cache lines, for example at 0x103F, so the first opcode byte changes
    // last.
    reinterpret_cast<volatile uint8_t*>(at)[1] = bytes[1];
    reinterpret_cast<volatile uint8_t*>(at)[0] = bytes[0];
  }
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

}  // namespace

size_t readableBytes(const void* at, size_t want) {
  return acceptedBytes(at, want, [](DWORD protect) { return (protect & kReadable) != 0; });
}

bool isExecutable(const void* at, size_t size) {
  return acceptedBytes(at, size, [](DWORD protect) { return (protect & kExecutable) != 0; }) == size;
}

bool WritableCode::add(void* at, size_t size) {
  DWORD old = 0;
  if (!VirtualProtect(at, size, PAGE_EXECUTE_READWRITE, &old)) return false;
  changes_.push_back({at, size, old});
  return true;
}

void WritableCode::restore() {
  // Newest first: if two changes share a page, the second recorded the writable state, and the
  // first holds the original one, which must win.
  while (!changes_.empty()) {
    const Change c = changes_.back();
    changes_.pop_back();
    DWORD ignored = 0;
    VirtualProtect(c.at, c.size, c.oldProtection, &ignored);
  }
}

void writeCode(uint8_t* at, const uint8_t* bytes, size_t size) {
  if (size == 2) {
    store2(at, bytes);
    return;
  }
  // Threads arriving here spin on a jump to itself until the tail is written; the real first two
  // bytes then release them. `size` must be at least 2.
  store2(at, kJumpToSelf);
  for (size_t i = 2; i < size; ++i) reinterpret_cast<volatile uint8_t*>(at)[i] = bytes[i];
  std::atomic_thread_fence(std::memory_order_seq_cst);
  store2(at, bytes);
}

}  // namespace tessark::hooks
