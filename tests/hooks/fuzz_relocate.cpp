// Relocating arbitrary bytes: never reads outside the input, never overruns the
// trampoline, and every accepted move covers the patch within the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "relocator.h"

using namespace tessark::hooks;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  uint32_t code, trampoline;
  std::memcpy(&code, data, 4);
  std::memcpy(&trampoline, data + 4, 4);
  std::vector<uint8_t> bytes(data + 8, data + size);  // exactly sized, for the sanitizer
  Relocation r;
  if (relocate(bytes.data(), bytes.size(), code, trampoline, kJumpSize, &r) == RelocateStatus::kOk) {
    if (r.covered < kJumpSize || r.covered > bytes.size() || r.size > kTrampolineSize || r.boundaryCount == 0)
      std::abort();
  }
  return 0;
}
