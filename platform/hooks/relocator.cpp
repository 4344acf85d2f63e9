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

// True for the instructions compilers put between functions and before aligned labels:
// int3, nop, xchg ax,ax, nop r/m, mov r,r and lea r,[r+0].
bool isPadding(const Instruction& in, const uint8_t* bytes) {
  const uint8_t* op = bytes + in.opcodeOffset;
  const size_t rest = in.length - in.opcodeOffset;
  if (in.flow == Flow::kTrap && op[0] == kInt3) return true;
  if (op[0] == kNop && rest == 1) return true;
  if (rest >= 3 && op[0] == 0x0F && op[1] == 0x1F && ((op[2] >> 3) & 7) == 0) return true;
  if (in.prefixes != 0 || rest < 2) return false;
  const uint8_t modrm = op[1];
  const uint8_t mod = modrm >> 6, reg = (modrm >> 3) & 7, rm = modrm & 7;
  if ((op[0] == 0x89 || op[0] == 0x8B) && mod == 3 && reg == rm) return true;
  if (op[0] != 0x8D || mod == 0 || mod == 3) return false;
  size_t disp = 2;
  uint8_t base = rm;
  if (rm == 4) {
    const uint8_t sib = op[2];
    if (((sib >> 3) & 7) != 4) return false;  // an index register: not a plain copy
    base = sib & 7;
    disp = 3;
  }
  if (base != reg) return false;
  for (size_t i = disp; i < rest; ++i)
    if (op[i] != 0) return false;
  return true;
}

}  // namespace

const char* describe(RelocateStatus status) {
  switch (status) {
    case RelocateStatus::kOk:
      return "ok";
    case RelocateStatus::kUndecodable:
      return "unknown or cut-off instruction";
    case RelocateStatus::kTooShort:
      return "function ends inside the patch";
    case RelocateStatus::kBranchIntoPatch:
      return "branch into the patched bytes";
    case RelocateStatus::kUnmovable:
      return "instruction cannot be moved";
  }
  return "?";
}

int Relocation::trampolineOffset(size_t sourceOffset) const {
  for (size_t i = 0; i < boundaryCount; ++i)
    if (boundaries[i].source == sourceOffset) return boundaries[i].trampoline;
  return -1;
}

RelocateStatus relocate(const uint8_t* code, size_t available, uint32_t codeAddress, uint32_t trampolineAddress,
                        size_t patchLength, Relocation* out) {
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
    // call $+5 reads its own address off the stack: moved, it would read the trampoline's.
    if (in.flow == Flow::kCallRel32 && in.rel == 0) return RelocateStatus::kUnmovable;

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
      // The code leaves here; what the patch also covers must be padding, never code that
      // something else may jump to.
      while (pos < patchLength) {
        const Instruction pad = decodeInstruction(code + pos, available - pos);
        if (!pad.valid() || !isPadding(pad, code + pos)) return RelocateStatus::kTooShort;
        pos += pad.length;
      }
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
  }
  out->size = emitted;

  // Branches a little further on, such as a loop whose top lies inside the first bytes,
  // would land in the middle of the patch. Scan until the code stops making sense (int3
  // padding, unknown bytes) or the window ends.
  size_t scan = pos;
  while (scan < available && scan < pos + kLookAhead && code[scan] != kInt3) {
    const Instruction in = decodeInstruction(code + scan, available - scan);
    if (!in.valid()) break;
    if (isBranch(in) && insidePatch(in.target(codeAddress + uint32_t(scan)))) return RelocateStatus::kBranchIntoPatch;
    scan += in.length;
  }
  return RelocateStatus::kOk;
}

}  // namespace tessark::hooks
