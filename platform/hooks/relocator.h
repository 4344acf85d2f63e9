// Moves the first instructions of a function into a trampoline: whole instructions that
// cover the bytes a patch will overwrite, with relative branches re-aimed from their new
// place, followed by a jump back to the first byte not moved. Portable: it works on a copy
// of the code and on plain addresses, so it is tested natively.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessark::hooks {

// Room for one trampoline. The moved code covers at most 4 + 15 bytes, each of its (at
// most 5) instructions grows by at most 4 bytes when a short branch becomes a long one,
// and the jump back takes 5.
constexpr size_t kTrampolineSize = 64;
constexpr size_t kJumpSize = 5;  // E9 rel32
constexpr size_t kMaxBoundaries = 8;
// How far past the moved instructions branches are checked for landing inside them.
constexpr size_t kLookAhead = 96;

enum class RelocateStatus {
  kOk,
  kUndecodable,      // an instruction this decoder does not know, or cut off
  kTooShort,         // the function ends inside the patch and no padding follows
  kBranchIntoPatch,  // a branch lands inside the bytes the patch overwrites
  kUnmovable,        // an instruction that cannot run elsewhere (loop, jecxz, call $+5)
};

const char* describe(RelocateStatus status);

struct Boundary {
  uint8_t source;      // offset of an instruction in the original code
  uint8_t trampoline;  // offset of its copy in the trampoline
};

struct Relocation {
  uint8_t code[kTrampolineSize] = {};  // trampoline bytes, for the trampoline's address
  size_t size = 0;                     // bytes used in `code`
  size_t covered = 0;                  // original bytes replaced by the trampoline (>= patch)
  Boundary boundaries[kMaxBoundaries] = {};
  size_t boundaryCount = 0;

  // Trampoline offset of the instruction at `sourceOffset`, or -1 when no instruction
  // of the moved code starts there.
  int trampolineOffset(size_t sourceOffset) const;
};

// Relocates the code at `codeAddress` (a copy of it: `available` bytes at `code`) into a
// trampoline at `trampolineAddress`, covering at least `patchLength` bytes.
RelocateStatus relocate(const uint8_t* code, size_t available, uint32_t codeAddress, uint32_t trampolineAddress,
                        size_t patchLength, Relocation* out);

}  // namespace tessark::hooks
