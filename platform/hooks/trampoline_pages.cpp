/*
 * Hands out whole pages in order from one reservation at a time; the caller fills a block between
 * allocate and seal, and passes the same byte count to each call.
 */
#include "trampoline_pages.h"

#include <windows.h>

namespace tessark::hooks {
namespace {

constexpr size_t kPage = 4096;
constexpr size_t kReservation = 64 * 1024;  // the system's allocation granularity

// Rounds up: 65 trampolines of 64 bytes, 4160 in all, take 8192.
size_t wholePages(size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

}  // namespace

uint8_t* TrampolinePages::allocate(size_t bytes) {
  const size_t size = wholePages(bytes);
  if (size == 0 || size > kReservation) return nullptr;
  // With 61440 bytes used, an 8192-byte block needs a new reservation; the old one's last page
  // stays unused.
  if (!reserved_ || used_ + size > kReservation) {
    void* block = VirtualAlloc(nullptr, kReservation, MEM_RESERVE, PAGE_NOACCESS);
    if (!block) return nullptr;
    reserved_ = static_cast<uint8_t*>(block);
    used_ = 0;
  }
  uint8_t* at = reserved_ + used_;
  if (!VirtualAlloc(at, size, MEM_COMMIT, PAGE_READWRITE)) return nullptr;
  // Advanced only after the pages are committed, so a failure leaves the range for the next call.
  used_ += size;
  return at;
}

bool TrampolinePages::seal(uint8_t* block, size_t bytes) {
  DWORD old = 0;
  return VirtualProtect(block, wholePages(bytes), PAGE_EXECUTE_READ, &old) != 0;
}

void TrampolinePages::discard(uint8_t* block, size_t bytes) {
  const size_t size = wholePages(bytes);
  VirtualFree(block, size, MEM_DECOMMIT);
  // The newest block goes back to the reservation; an older one stays reserved, unused.
  if (block + size == reserved_ + used_) used_ -= size;
}

}  // namespace tessark::hooks
