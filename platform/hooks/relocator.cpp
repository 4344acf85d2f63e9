#include "relocator.h"

#include <cstring>

#include "x86_length.h"

namespace tessark::hooks {
namespace {

constexpr uint8_t kInt3 = 0xCC;
constexpr uint8_t kNop = 0x90;

void put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

bool isBranch(const Instruction& in) { return in.relSize != 0; }

}  // namespace

const char* describe(RelocateStatus status) {
  switch (status) {
    case RelocateStatus::kOk: return "ok";
    case RelocateStatus::kUndecodable: return "unknown or cut-off instruction";
    case RelocateStatus::kTooShort: return "function ends inside the patch";
    case RelocateStatus::kBranchIntoPatch: return "branch into the patched bytes";
    case RelocateStatus::kUnmovable: return "instruction cannot be moved";
  }
  return "?";
}

int Relocation::trampolineOffset(size_t sourceOffset) const {
  for (size_t i = 0; i < boundaryCount; ++i)
    if (boundaries[i].source == sourceOffset) return boundaries[i].trampoline;
  return -1;
}

RelocateStatus relocate(const uint8_t* code, size_t available, uint32_t codeAddress,
                        uint32_t trampolineAddress, size_t patchLength, Relocation* out) {
  *out = Relocation();
  uint32_t targets[kMaxBoundaries];
  size_t targetCount = 0;
  size_t pos = 0;
  size_t emitted = 0;
  bool flowEnded = false;

  while (pos < patchLength) {
    const Instruction in = decodeInstruction(code + pos, available - pos);
    if (!in.valid()) return RelocateStatus::kUndecodable;
    if (in.flow == Flow::kLoopRel8) return RelocateStatus::kUnmovable;

    out->boundaries[out->boundaryCount++] = {uint8_t(pos), uint8_t(emitted)};
    uint8_t* dst = out->code + emitted;
    const uint32_t at = codeAddress + uint32_t(pos);
    const uint32_t here = trampolineAddress + uint32_t(emitted);
    if (isBranch(in)) targets[targetCount++] = in.target(at);

    switch (in.flow) {
      case Flow::kJmpRel8:  // widen to jmp rel32; prefixes on a jump only hint
        dst[0] = 0xE9;
        put32(dst + 1, in.target(at) - (here + 5));
        emitted += 5;
        break;
      case Flow::kJccRel8:  // widen to jcc rel32, keeping the hint prefixes
        std::memcpy(dst, code + pos, in.prefixes);
        dst[in.prefixes] = 0x0F;
        dst[in.prefixes + 1] = uint8_t(0x80 | in.condition);
        put32(dst + in.prefixes + 2, in.target(at) - (here + in.prefixes + 6));
        emitted += in.prefixes + 6;
        break;
      case Flow::kCallRel32:
      case Flow::kJmpRel32:
      case Flow::kJccRel32:
        std::memcpy(dst, code + pos, in.length);
        put32(dst + in.relOffset, in.target(at) - (here + uint32_t(in.length)));
        emitted += in.length;
        break;
      default:
        std::memcpy(dst, code + pos, in.length);
        emitted += in.length;
        break;
    }
    pos += in.length;

    if (in.endsFlow()) {
      // The function leaves here; what the patch also covers must be padding between
      // functions, never code that something else may jump to.
      for (size_t p = pos; p < patchLength; ++p) {
        if (p >= available) return RelocateStatus::kTooShort;
        if (code[p] != kInt3 && code[p] != kNop) return RelocateStatus::kTooShort;
      }
      if (pos < patchLength) pos = patchLength;
      flowEnded = true;
      break;
    }
  }
  out->covered = pos;

  const uint32_t patchFirst = codeAddress + 1;  // a branch to the entry is fine: it takes the hook
  const uint32_t patchEnd = codeAddress + uint32_t(pos);
  auto insidePatch = [&](uint32_t target) { return target >= patchFirst && target < patchEnd; };
  for (size_t i = 0; i < targetCount; ++i)
    if (insidePatch(targets[i])) return RelocateStatus::kBranchIntoPatch;

  if (!flowEnded) {
    out->code[emitted] = 0xE9;
    put32(out->code + emitted + 1, patchEnd - (trampolineAddress + uint32_t(emitted) + 5));
    emitted += 5;

    // Branches a little further on, such as a loop that starts inside the first bytes,
    // would land in the middle of the patch. Scan until the code stops making sense
    // (padding, unknown bytes) or the window ends.
    size_t scan = pos;
    while (scan < available && scan < pos + kLookAhead && code[scan] != kInt3) {
      const Instruction in = decodeInstruction(code + scan, available - scan);
      if (!in.valid()) break;
      if (isBranch(in) && insidePatch(in.target(codeAddress + uint32_t(scan))))
        return RelocateStatus::kBranchIntoPatch;
      scan += in.length;
    }
  }
  out->size = emitted;
  return RelocateStatus::kOk;
}

}  // namespace tessark::hooks
