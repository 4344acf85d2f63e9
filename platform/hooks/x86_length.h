// Length decoder for 32-bit x86 code: how long one instruction is and whether it has a
// relative branch target that must be re-aimed when the instruction moves. Portable (no
// Windows header) so it is tested natively under the sanitizers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessark::hooks {

// What an instruction does to the flow of control, as far as moving it matters.
enum class Flow : uint8_t {
  kPlain,        // falls through; nothing position-dependent
  kCallRel32,    // E8 rel32
  kJmpRel32,     // E9 rel32
  kJmpRel8,      // EB rel8
  kJccRel8,      // 70-7F rel8
  kJccRel32,     // 0F 80-8F rel32
  kLoopRel8,     // E0-E3 (loop, jecxz): rel8 only, no long form
  kReturn,       // C2, C3, CA, CB, CF
  kJmpIndirect,  // FF /4, FF /5, EA: leaves without falling through
  kTrap,         // CC, CD, F4 and the like: no known fall-through
};

struct Instruction {
  size_t length = 0;        // 0 when the bytes are no instruction this decoder knows
  size_t prefixes = 0;      // prefix bytes before the opcode
  size_t opcodeOffset = 0;  // offset of the first opcode byte (= prefixes)
  Flow flow = Flow::kPlain;
  size_t relOffset = 0;   // offset of the relative displacement, when there is one
  size_t relSize = 0;     // 1 or 4 for relative branches, else 0
  int32_t rel = 0;        // the displacement, sign-extended
  uint8_t condition = 0;  // low nibble of a conditional jump's opcode

  bool valid() const { return length != 0; }
  bool endsFlow() const {
    return flow == Flow::kJmpRel32 || flow == Flow::kJmpRel8 || flow == Flow::kReturn || flow == Flow::kJmpIndirect ||
           flow == Flow::kTrap;
  }
  // Where a relative branch lands, for an instruction that starts at address `at`.
  uint32_t target(uint32_t at) const { return at + static_cast<uint32_t>(length) + static_cast<uint32_t>(rel); }
};

// Longest legal x86 instruction.
constexpr size_t kMaxInstruction = 15;

// Decodes the instruction at `code`, reading no more than `available` bytes. Gives an
// instruction with length 0 for unknown opcodes, VEX/EVEX forms, branches with a 16-bit
// operand size, and bytes cut off by `available`.
Instruction decodeInstruction(const uint8_t* code, size_t available);

}  // namespace tessark::hooks
