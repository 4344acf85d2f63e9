#include "x86_length.h"

// The opcode tables and case lists keep their hand alignment, one row of opcodes a line.
// clang-format off
namespace tessark::hooks {
namespace {

// Operand kinds of an opcode, besides its ModRM byte.
enum : uint8_t {
  kNone = 0,
  kModRM = 1 << 0,
  kImm8 = 1 << 1,
  kImmZ = 1 << 2,    // 4 bytes, 2 with an operand-size prefix
  kImm16 = 1 << 3,
  kBad = 1 << 4,     // not decoded here
  kOwnCase = 1 << 5, // handled case by case
};

// One-byte opcodes, 32-bit mode. Prefixes, 0F, branches, groups with immediates that
// depend on ModRM.reg and the odd sizes are kOwnCase.
constexpr uint8_t kOneByte[256] = {
    // 00-0F: add, or (0F is the escape)
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmZ, kNone, kNone,
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmZ, kNone, kOwnCase,
    // 10-1F: adc, sbb
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmZ, kNone, kNone,
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmZ, kNone, kNone,
    // 20-2F: and, es:, daa, sub, cs:, das
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmZ, kOwnCase, kNone,
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmZ, kOwnCase, kNone,
    // 30-3F: xor, ss:, aaa, cmp, ds:, aas
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmZ, kOwnCase, kNone,
    kModRM, kModRM, kModRM, kModRM, kImm8, kImmZ, kOwnCase, kNone,
    // 40-5F: inc, dec, push, pop
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    // 60-6F: pusha, popa, bound, arpl, fs:, gs:, 66, 67, push iz, imul, push ib, imul, ins/outs
    kNone, kNone, kModRM, kModRM, kOwnCase, kOwnCase, kOwnCase, kOwnCase,
    kImmZ, kModRM | kImmZ, kImm8, kModRM | kImm8, kNone, kNone, kNone, kNone,
    // 70-7F: jcc rel8
    kOwnCase, kOwnCase, kOwnCase, kOwnCase, kOwnCase, kOwnCase, kOwnCase, kOwnCase,
    kOwnCase, kOwnCase, kOwnCase, kOwnCase, kOwnCase, kOwnCase, kOwnCase, kOwnCase,
    // 80-8F: group 1, test, xchg, mov, lea, mov sreg, pop r/m
    kModRM | kImm8, kModRM | kImmZ, kModRM | kImm8, kModRM | kImm8, kModRM, kModRM, kModRM, kModRM,
    kModRM, kModRM, kModRM, kModRM, kModRM, kModRM, kModRM, kModRM,
    // 90-9F: xchg, cbw, cwd, call far, wait, pushf, popf, sahf, lahf
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    kNone, kNone, kOwnCase, kNone, kNone, kNone, kNone, kNone,
    // A0-AF: mov moffs, string ops, test
    kOwnCase, kOwnCase, kOwnCase, kOwnCase, kNone, kNone, kNone, kNone,
    kImm8, kImmZ, kNone, kNone, kNone, kNone, kNone, kNone,
    // B0-BF: mov reg, imm
    kImm8, kImm8, kImm8, kImm8, kImm8, kImm8, kImm8, kImm8,
    kImmZ, kImmZ, kImmZ, kImmZ, kImmZ, kImmZ, kImmZ, kImmZ,
    // C0-CF: shifts, ret, les/lds (VEX in disguise), mov, enter, leave, retf, int
    kModRM | kImm8, kModRM | kImm8, kOwnCase, kOwnCase, kOwnCase, kOwnCase, kModRM | kImm8, kModRM | kImmZ,
    kOwnCase, kNone, kOwnCase, kOwnCase, kOwnCase, kOwnCase, kNone, kOwnCase,
    // D0-DF: shifts, aam, aad, salc, xlat, x87
    kModRM, kModRM, kModRM, kModRM, kImm8, kImm8, kNone, kNone,
    kModRM, kModRM, kModRM, kModRM, kModRM, kModRM, kModRM, kModRM,
    // E0-EF: loop, jecxz, in/out, call, jmp, jmp far, jmp short, in/out
    kOwnCase, kOwnCase, kOwnCase, kOwnCase, kImm8, kImm8, kImm8, kImm8,
    kOwnCase, kOwnCase, kOwnCase, kOwnCase, kNone, kNone, kNone, kNone,
    // F0-FF: lock, icebp, rep, hlt, cmc, group 3, flags, group 4, group 5
    kOwnCase, kNone, kOwnCase, kOwnCase, kOwnCase, kNone, kOwnCase, kOwnCase,
    kNone, kNone, kNone, kNone, kNone, kNone, kModRM, kOwnCase,
};

bool isPrefix(uint8_t b) {
  switch (b) {
    case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65:
    case 0x66: case 0x67: case 0xF0: case 0xF2: case 0xF3:
      return true;
    default:
      return false;
  }
}

// Operand kinds of two-byte opcodes (0F xx); 0F 38 and 0F 3A are handled apart.
uint8_t twoByteKind(uint8_t op) {
  if (op >= 0x80 && op <= 0x8F) return kOwnCase;                 // jcc rel32
  switch (op) {
    case 0x00: case 0x01: case 0x02: case 0x03:                   // system groups, lar, lsl
    case 0x0D:                                                    // prefetch
    case 0x20: case 0x21: case 0x22: case 0x23:                   // mov cr, dr
    case 0xB2: case 0xB4: case 0xB5: case 0xB8: case 0xB9:        // lss, lfs, lgs, popcnt, ud1
    case 0x18: case 0x19: case 0x1A: case 0x1B: case 0x1C: case 0x1D: case 0x1E: case 0x1F:
    case 0xA3: case 0xA5: case 0xAB: case 0xAD: case 0xAE: case 0xAF:
    case 0xB0: case 0xB1: case 0xB3: case 0xB6: case 0xB7: case 0xBB:
    case 0xBC: case 0xBD: case 0xBE: case 0xBF: case 0xC0: case 0xC1: case 0xC3: case 0xC7:
      return kModRM;
    case 0x06: case 0x08: case 0x09: case 0x0B:                   // clts, invd, wbinvd, ud2
    case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: // wrmsr..sysexit
    case 0x77:                                                    // emms
    case 0xA0: case 0xA1: case 0xA2: case 0xA8: case 0xA9:        // push/pop fs, gs; cpuid
    case 0xC8: case 0xC9: case 0xCA: case 0xCB: case 0xCC: case 0xCD: case 0xCE: case 0xCF:
      return kNone;
    case 0x70: case 0x71: case 0x72: case 0x73:                   // pshuf, shift groups
    case 0xA4: case 0xAC: case 0xBA: case 0xC2: case 0xC4: case 0xC5: case 0xC6:
      return kModRM | kImm8;
    default:
      break;
  }
  if (op >= 0x10 && op <= 0x17) return kModRM;                   // SSE moves
  if (op >= 0x28 && op <= 0x2F) return kModRM;                   // SSE moves, conversions, compares
  if (op >= 0x40 && op <= 0x7F) return kModRM;                   // cmovcc, SSE and MMX
  if (op >= 0x90 && op <= 0x9F) return kModRM;                   // setcc
  if (op >= 0xD0 && op <= 0xFE) return kModRM;                   // SSE and MMX
  return kBad;
}

// Length of ModRM, SIB and displacement starting at `p`, or 0 when cut off.
size_t modrmLength(const uint8_t* p, size_t available, bool address16) {
  if (available < 1) return 0;
  const uint8_t modrm = p[0];
  const uint8_t mod = modrm >> 6;
  const uint8_t rm = modrm & 7;
  size_t length = 1;
  if (mod == 3) return length;
  if (address16) {
    if (mod == 0 && rm == 6) length += 2;
    else if (mod == 1) length += 1;
    else if (mod == 2) length += 2;
  } else {
    if (rm == 4) {
      if (available < 2) return 0;
      const uint8_t base = p[1] & 7;
      length += 1;
      if (mod == 0 && base == 5) length += 4;
    } else if (mod == 0 && rm == 5) {
      length += 4;
    }
    if (mod == 1) length += 1;
    else if (mod == 2) length += 4;
  }
  return length <= available ? length : 0;
}

int32_t readRel(const uint8_t* p, size_t size) {
  if (size == 1) return static_cast<int8_t>(p[0]);
  const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return static_cast<int32_t>(v);
}

}  // namespace

Instruction decodeInstruction(const uint8_t* code, size_t available) {
  Instruction none;
  if (available > kMaxInstruction) available = kMaxInstruction;

  size_t at = 0;
  bool operand16 = false;
  bool address16 = false;
  while (at < available && isPrefix(code[at])) {
    if (code[at] == 0x66) operand16 = true;
    if (code[at] == 0x67) address16 = true;
    ++at;
  }
  if (at >= available) return none;

  Instruction out;
  out.prefixes = at;
  out.opcodeOffset = at;
  const uint8_t op = code[at++];
  const size_t immZ = operand16 ? 2 : 4;

  // Finishes an instruction with a relative branch operand of `size` bytes at `at`.
  auto relative = [&](Flow flow, size_t size) -> Instruction {
    if (operand16) return none;  // the 16-bit forms cut EIP down to 16 bits
    if (at + size > available) return none;
    out.flow = flow;
    out.relOffset = at;
    out.relSize = size;
    out.rel = readRel(code + at, size);
    out.length = at + size;
    return out;
  };
  // Finishes an instruction with ModRM (when `modrm`) and `imm` immediate bytes.
  auto operands = [&](bool modrm, size_t imm, Flow flow) -> Instruction {
    if (modrm) {
      const size_t m = modrmLength(code + at, available - at, address16);
      if (m == 0) return none;
      at += m;
    }
    if (at + imm > available) return none;
    out.flow = flow;
    out.length = at + imm;
    return out;
  };

  uint8_t kind = kOneByte[op];
  if (!(kind & (kOwnCase | kBad))) {
    const size_t imm = (kind & kImm8 ? 1 : 0) + (kind & kImmZ ? immZ : 0) + (kind & kImm16 ? 2 : 0);
    return operands(kind & kModRM, imm, Flow::kPlain);
  }

  if (op >= 0x70 && op <= 0x7F) {
    out.condition = op & 0x0F;
    return relative(Flow::kJccRel8, 1);
  }
  switch (op) {
    case 0x0F: {
      if (at >= available) return none;
      const uint8_t op2 = code[at++];
      if (op2 >= 0x80 && op2 <= 0x8F) {
        out.condition = op2 & 0x0F;
        return relative(Flow::kJccRel32, 4);
      }
      if (op2 == 0x38) {
        if (at >= available) return none;
        ++at;
        return operands(true, 0, Flow::kPlain);
      }
      if (op2 == 0x3A) {
        if (at >= available) return none;
        ++at;
        return operands(true, 1, Flow::kPlain);
      }
      if (op2 == 0x0B) return operands(false, 0, Flow::kTrap);  // ud2
      const uint8_t k2 = twoByteKind(op2);
      if (k2 & kBad) return none;
      return operands(k2 & kModRM, k2 & kImm8 ? 1 : 0, Flow::kPlain);
    }
    case 0x9A:  // call far ptr16:32
      return operands(false, immZ + 2, Flow::kPlain);
    case 0xEA:  // jmp far ptr16:32
      return operands(false, immZ + 2, Flow::kJmpIndirect);
    case 0xA0: case 0xA1: case 0xA2: case 0xA3:  // mov with an absolute offset
      return operands(false, address16 ? 2 : 4, Flow::kPlain);
    case 0xC2: case 0xCA:
      return operands(false, 2, Flow::kReturn);
    case 0xC3: case 0xCB: case 0xCF:
      return operands(false, 0, Flow::kReturn);
    case 0xC4: case 0xC5:  // les/lds; with a register operand these are VEX prefixes
      if (at >= available) return none;
      if ((code[at] >> 6) == 3) return none;
      return operands(true, 0, Flow::kPlain);
    case 0xC8:  // enter imm16, imm8
      return operands(false, 3, Flow::kPlain);
    case 0xCC:
      return operands(false, 0, Flow::kTrap);
    case 0xCD:  // int imm8: the system call gate of old code; falls through
      return operands(false, 1, Flow::kPlain);
    case 0xF4:  // hlt
      return operands(false, 0, Flow::kTrap);
    case 0xE0: case 0xE1: case 0xE2: case 0xE3:
      if (address16) return none;  // cx-counted forms
      return relative(Flow::kLoopRel8, 1);
    case 0xE8:
      return relative(Flow::kCallRel32, 4);
    case 0xE9:
      return relative(Flow::kJmpRel32, 4);
    case 0xEB:
      return relative(Flow::kJmpRel8, 1);
    case 0xF6: case 0xF7: {  // group 3: test has an immediate, the others do not
      if (at >= available) return none;
      const uint8_t reg = (code[at] >> 3) & 7;
      const size_t imm = reg <= 1 ? (op == 0xF6 ? 1 : immZ) : 0;
      return operands(true, imm, Flow::kPlain);
    }
    case 0xFF: {  // group 5: inc, dec, call, call far, jmp, jmp far, push
      if (at >= available) return none;
      const uint8_t reg = (code[at] >> 3) & 7;
      if (reg == 7) return none;
      const Flow flow = (reg == 4 || reg == 5) ? Flow::kJmpIndirect : Flow::kPlain;
      return operands(true, 0, flow);
    }
    default:
      return none;  // prefixes seen past the limit, 0xD6-like leftovers, anything unknown
  }
}

}  // namespace tessark::hooks
// clang-format on
