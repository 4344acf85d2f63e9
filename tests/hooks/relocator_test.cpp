// Moving the first instructions of a function into a trampoline.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "relocator.h"
#include "x86_length.h"

using namespace tessark::hooks;

namespace {

// Runs relocate on short byte sequences at invented addresses and inspects the copy it leaves in a
// Relocation; none of the code is executed. Accepted moves are decoded again, original beside
// copy, by expectEquivalent, which relies on decodeInstruction for lengths and branch targets.
// Other tests check the map from old to new offsets and the status given for code that cannot
// move. The two base addresses are shared constants, and each case starts with its own Relocation.
constexpr uint32_t kCode = 0x10000000;
// The distance is also beyond the reach of an 8-bit displacement, so a short branch can only
// arrive here in its rel32 form.
constexpr uint32_t kTrampoline = 0x7F000000;  // far away: every relative operand changes

// Checks a relocation instruction by instruction: a moved instruction without a relative
// operand is a byte copy; one with a relative operand lands where the original did; the
// trampoline ends with a jump to the first byte not moved (unless the code ended).
void expectEquivalent(const std::vector<uint8_t>& code, const Relocation& r, bool jumpsBack) {
  for (size_t i = 0; i < r.boundaryCount; ++i) {
    // A boundary pairs an instruction's offset in the original with its offset in the copy. The
    // two drift apart once a short branch has been widened.
    const Boundary b = r.boundaries[i];
    const Instruction original = decodeInstruction(code.data() + b.source, code.size() - b.source);
    const Instruction moved = decodeInstruction(r.code + b.trampoline, r.size - b.trampoline);
    // In a helper, ASSERT returns from the helper only; the calling test goes on with its next
    // case.
    ASSERT_TRUE(original.valid() && moved.valid()) << "instruction " << i;
    if (original.relSize == 0) {
      // Checked first, so that the byte comparison below covers the whole moved instruction and
      // nothing after it.
      ASSERT_EQ(moved.length, original.length);
      EXPECT_EQ(0, memcmp(r.code + b.trampoline, code.data() + b.source, original.length)) << i;
    } else {
      EXPECT_EQ(moved.relSize, 4u) << i;
      // Absolute targets must agree, not displacements. A jz +7 at offset 2 aims at 0x1000000B;
      // its six-byte copy at 0x7F000002 ends at 0x7F000008 and so needs displacement 0x91000003,
      // modulo 2^32.
      EXPECT_EQ(moved.target(kTrampoline + b.trampoline), original.target(kCode + b.source)) << i;
    }
  }
  if (jumpsBack) {
    // The jump back occupies the last kJumpSize bytes of the trampoline, so it is found from the
    // end, whatever was moved before it.
    const Instruction last = decodeInstruction(r.code + r.size - kJumpSize, kJumpSize);
    EXPECT_EQ(last.flow, Flow::kJmpRel32);
    EXPECT_EQ(last.target(kTrampoline + uint32_t(r.size - kJumpSize)), kCode + r.covered);
  }
}

struct Movable {
  const char* text;
  std::vector<uint8_t> code;
  // May exceed kJumpSize, since an instruction is never split: a 4-byte lea and a 3-byte and give
  // 7.
  size_t covered;
  // False where a ret or an unconditional jump ends the code within the moved bytes and only
  // padding follows, so there is nowhere to continue.
  bool jumpsBack;
};

TEST(Relocate, MovesWholeInstructionsAndReaimsBranches) {
  const Movable cases[] = {
      {"lea ecx,[esp+4]; and esp,-16 (timeGetTime's entry)",
       {0x8D, 0x4C, 0x24, 0x04, 0x83, 0xE4, 0xF0, 0xFF, 0x71, 0xFC, 0x55},
       7,
       true},
      {"call rel32 first", {0xE8, 0x00, 0x10, 0x00, 0x00, 0x40, 0xC3}, 5, true},
      {"test; jz rel8 (widened); call rel32",
       {0x85, 0xC9, 0x74, 0x07, 0xE8, 0x10, 0x00, 0x00, 0x00, 0x01, 0xC8, 0xC3, 0xB8, 0x07, 0, 0, 0, 0xC3},
       9,
       true},
      {"hinted jz rel8 keeps its prefix", {0x3E, 0x74, 0x10, 0x8B, 0x45, 0x08, 0xC3}, 6, true},
      {"jne rel32 backwards, far", {0x0F, 0x85, 0x00, 0x00, 0x00, 0xF0, 0xC3}, 6, true},
      {"jmp rel8 then padding", {0xEB, 0x10, 0xCC, 0xCC, 0xCC, 0x55}, 5, false},
      {"xor eax,eax; ret; padding", {0x33, 0xC0, 0xC3, 0x90, 0xCC, 0x55}, 5, false},
      {"ret 4; lea esi,[esi+0] as padding", {0xC2, 0x04, 0x00, 0x8D, 0xB4, 0x26, 0, 0, 0, 0, 0x55}, 10, false},
      {"ret; lea esi,[esi+0]; nop", {0xC3, 0x8D, 0x76, 0x00, 0x90, 0x55}, 5, false},
      {"ret; mov esi,esi; nop r/m", {0xC3, 0x89, 0xF6, 0x0F, 0x1F, 0x00, 0x55}, 6, false},
      {"loop later in the code back to the entry", {0x31, 0xC0, 0x40, 0x83, 0xF8, 0x0A, 0x75, 0xF8, 0xC3}, 6, true},
  };
  for (const Movable& c : cases) {
    SCOPED_TRACE(c.text);
    Relocation r;
    ASSERT_EQ(relocate(c.code.data(), c.code.size(), kCode, kTrampoline, kJumpSize, &r), RelocateStatus::kOk);
    EXPECT_EQ(r.covered, c.covered);
    EXPECT_LE(r.size, kTrampolineSize);
    expectEquivalent(c.code, r, c.jumpsBack);
  }
}

TEST(Relocate, MapsInstructionStarts) {
  // test ecx,ecx (2) | jz rel8 -> 6 bytes | call rel32 (5)
  const std::vector<uint8_t> code = {0x85, 0xC9, 0x74, 0x07, 0xE8, 0x10, 0x00, 0x00, 0x00, 0x01, 0xC8, 0xC3};
  Relocation r;
  ASSERT_EQ(relocate(code.data(), code.size(), kCode, kTrampoline, kJumpSize, &r), RelocateStatus::kOk);
  EXPECT_EQ(r.trampolineOffset(0), 0);
  EXPECT_EQ(r.trampolineOffset(2), 2);
  // The jz starts at 2 and grows to six bytes, so the call that followed it at 4 now starts at 8.
  EXPECT_EQ(r.trampolineOffset(4), 8);
  EXPECT_EQ(r.trampolineOffset(3), -1);  // inside the jz
}

TEST(Relocate, RefusesWhatCannotMove) {
  const struct {
    const char* text;
    std::vector<uint8_t> code;
    RelocateStatus status;
  } cases[] = {
      {"ret, then code", {0x33, 0xC0, 0xC3, 0x55, 0x8B, 0xEC}, RelocateStatus::kTooShort},
      {"ret at the end of what is readable", {0x33, 0xC0, 0xC3}, RelocateStatus::kTooShort},
      {"ret, then lea with a displacement", {0xC3, 0x8D, 0x76, 0x04, 0x90, 0x90}, RelocateStatus::kTooShort},
      {"ret, then lea with an index", {0xC3, 0x8D, 0x74, 0x0E, 0x00, 0x90}, RelocateStatus::kTooShort},
      {"ret, padding, code that loops back into the padding",
       {0xC3, 0x8D, 0xB4, 0x26, 0, 0, 0, 0, 0x40, 0x75, 0xF8, 0xC3},
       RelocateStatus::kBranchIntoPatch},
      {"loop rel8", {0xE2, 0xFE, 0x90, 0x90, 0x90, 0xC3}, RelocateStatus::kUnmovable},
      {"jecxz in the moved bytes", {0x55, 0xE3, 0x02, 0x90, 0x90, 0xC3}, RelocateStatus::kUnmovable},
      {"call $+5 (reads its own address)", {0xE8, 0x00, 0x00, 0x00, 0x00, 0x58, 0xC3}, RelocateStatus::kUnmovable},
      {"short jump into the moved bytes", {0x74, 0x01, 0x90, 0x90, 0x90, 0x90, 0xC3}, RelocateStatus::kBranchIntoPatch},
      {"later loop back into the moved bytes",
       {0x31, 0xC0, 0x40, 0x83, 0xF8, 0x0A, 0x75, 0xFA, 0xC3},
       RelocateStatus::kBranchIntoPatch},
      {"later long jump into the moved bytes",
       {0x55, 0x89, 0xE5, 0x31, 0xC0, 0x90, 0x0F, 0x84, 0xF7, 0xFF, 0xFF, 0xFF, 0xC3},
       RelocateStatus::kBranchIntoPatch},
      {"VEX instruction", {0xC5, 0xF8, 0x77, 0x90, 0x90, 0xC3}, RelocateStatus::kUndecodable},
      {"unknown opcode", {0x55, 0x0F, 0x0F, 0xC1, 0x9E, 0xC3}, RelocateStatus::kUndecodable},
      {"cut off", {0x55, 0x89, 0xE5}, RelocateStatus::kUndecodable},
  };
  for (const auto& c : cases) {
    Relocation r;
    EXPECT_EQ(relocate(c.code.data(), c.code.size(), kCode, kTrampoline, kJumpSize, &r), c.status)
        << c.text << ": " << describe(relocate(c.code.data(), c.code.size(), kCode, kTrampoline, kJumpSize, &r));
  }
}

TEST(Relocate, LookAheadStopsAtPadding) {
  // After the function's int3 padding, a branch into the moved bytes belongs to other code
  // that cannot reach them through this function; it is not held against the move.
  const std::vector<uint8_t> code = {0x55, 0x89, 0xE5, 0x5D, 0x31, 0xC0, 0xC3, 0xCC, 0x75, 0xF6};
  Relocation r;
  EXPECT_EQ(relocate(code.data(), code.size(), kCode, kTrampoline, kJumpSize, &r), RelocateStatus::kOk);
}

}  // namespace
