// The x86 length decoder, against encodings produced by the GNU assembler.
#include <gtest/gtest.h>

#include <vector>

#include "x86_length.h"

using tessark::hooks::decodeInstruction;
using tessark::hooks::Flow;

namespace {

// Feeds single x86 instructions as raw bytes to decodeInstruction and compares the reported
// length, control-flow class and relative operand with known answers. One test walks a constant
// table. The others work out branch targets, expect refusal of cut-off or unsupported input, and
// cut one long instruction at each possible point. A refusal shows as valid() being false on the
// returned value. The tests share nothing that changes, so their order does not matter.
struct Case {
  const char* text;
  std::vector<uint8_t> bytes;  // the instruction, then a byte or two that follow it
  // Counts prefixes, opcode, addressing bytes and immediate, but not the trailing bytes, so a
  // decoder that simply returned the buffer size would fail. For 66 B8 34 12 90 it is 4: the
  // prefix shrinks the immediate from four bytes to two.
  size_t length;
  // Only some transfers get a class of their own. FF 50 04 (call through memory) is kPlain while
  // FF 25 (jump through memory) is kJmpIndirect; the opcode is the same and the middle three bits
  // of the ModRM byte, 2 against 4, decide.
  Flow flow;
};

// Several rows differ in one detail that changes the length. F7 00 carries a four-byte immediate
// (6 in all) but F7 10 has none (2), because the ModRM reg field selects test or not. In 8B 04 25,
// base 5 with mod 0 means a disp32 instead of a register, giving 1+1+1+4 = 7.
const Case kCases[] = {
    {"push ebp", {0x55, 0x89}, 1, Flow::kPlain},
    {"mov ebp,esp", {0x89, 0xE5, 0x90}, 2, Flow::kPlain},
    {"mov edi,edi (hot-patch form)", {0x8B, 0xFF, 0x55}, 2, Flow::kPlain},
    {"sub esp,0x20", {0x83, 0xEC, 0x20, 0x90}, 3, Flow::kPlain},
    {"sub esp,0x200", {0x81, 0xEC, 0x00, 0x02, 0x00, 0x00, 0x90}, 6, Flow::kPlain},
    {"lea ecx,[esp+4]", {0x8D, 0x4C, 0x24, 0x04, 0x83}, 4, Flow::kPlain},
    {"and esp,-16", {0x83, 0xE4, 0xF0, 0xFF}, 3, Flow::kPlain},
    {"push [ecx-4]", {0xFF, 0x71, 0xFC, 0x55}, 3, Flow::kPlain},
    {"mov eax,ds:moffs", {0xA1, 0x20, 0x03, 0xFE, 0x7F, 0x5D}, 5, Flow::kPlain},
    {"mov eax,[eax+ebx*4+disp32]", {0x8B, 0x84, 0x98, 0x78, 0x56, 0x34, 0x12, 0x90}, 7, Flow::kPlain},
    {"mov eax,[ebp+esi*2+0]", {0x8B, 0x44, 0x75, 0x00, 0x90}, 4, Flow::kPlain},
    {"mov eax,[disp32] via SIB, no base", {0x8B, 0x04, 0x25, 0x44, 0x33, 0x22, 0x11, 0x90}, 7, Flow::kPlain},
    {"mov dword [esp+8],imm32", {0xC7, 0x44, 0x24, 0x08, 0x44, 0x33, 0x22, 0x11, 0x90}, 8, Flow::kPlain},
    {"mov word [eax],imm16", {0x66, 0xC7, 0x00, 0x34, 0x12, 0x90}, 5, Flow::kPlain},
    {"mov byte [eax+1],imm8", {0xC6, 0x40, 0x01, 0x05, 0x90}, 4, Flow::kPlain},
    {"test dword [eax],imm32", {0xF7, 0x00, 0x00, 0x01, 0x00, 0x00, 0x90}, 6, Flow::kPlain},
    {"test byte [eax],imm8", {0xF6, 0x00, 0x01, 0x90}, 3, Flow::kPlain},
    {"not dword [eax]", {0xF7, 0x10, 0x90}, 2, Flow::kPlain},
    {"imul eax,[ecx],imm32", {0x69, 0x01, 0xE8, 0x03, 0x00, 0x00, 0x90}, 6, Flow::kPlain},
    {"movzx eax,byte [ecx]", {0x0F, 0xB6, 0x01, 0x90}, 3, Flow::kPlain},
    {"cmovne eax,ecx", {0x0F, 0x45, 0xC1, 0x90}, 3, Flow::kPlain},
    {"movaps xmm0,[esp+16]", {0x0F, 0x28, 0x44, 0x24, 0x10, 0x90}, 5, Flow::kPlain},
    {"pshufd xmm0,xmm1,imm8", {0x66, 0x0F, 0x70, 0xC1, 0x1B, 0x90}, 5, Flow::kPlain},
    {"pinsrd xmm0,eax,imm8", {0x66, 0x0F, 0x3A, 0x22, 0xC0, 0x01, 0x90}, 6, Flow::kPlain},
    {"pshufb xmm0,xmm1", {0x66, 0x0F, 0x38, 0x00, 0xC1, 0x90}, 5, Flow::kPlain},
    {"fld qword [esp+4]", {0xDD, 0x44, 0x24, 0x04, 0x90}, 4, Flow::kPlain},
    {"lock cmpxchg [ecx],edx", {0xF0, 0x0F, 0xB1, 0x11, 0x90}, 4, Flow::kPlain},
    {"rep movsd", {0xF3, 0xA5, 0x90}, 2, Flow::kPlain},
    {"mov ax,imm16", {0x66, 0xB8, 0x34, 0x12, 0x90}, 4, Flow::kPlain},
    {"mov eax,fs:[0x18]", {0x64, 0xA1, 0x18, 0x00, 0x00, 0x00, 0x90}, 6, Flow::kPlain},
    {"mov ax,[bx+si+disp16] (16-bit address)", {0x67, 0x66, 0x8B, 0x80, 0x34, 0x12, 0x90}, 6, Flow::kPlain},
    {"enter 8,0", {0xC8, 0x08, 0x00, 0x00, 0x90}, 4, Flow::kPlain},
    {"nop dword [eax+eax]", {0x0F, 0x1F, 0x04, 0x00, 0x90}, 4, Flow::kPlain},
    {"push imm32", {0x68, 0x78, 0x56, 0x34, 0x12, 0x90}, 5, Flow::kPlain},
    {"push imm8", {0x6A, 0x0C, 0x90}, 2, Flow::kPlain},
    {"int 0x2e", {0xCD, 0x2E, 0x90}, 2, Flow::kPlain},
    {"shl eax,3", {0xC1, 0xE0, 0x03, 0x90}, 3, Flow::kPlain},
    {"bswap eax", {0x0F, 0xC8, 0x90}, 2, Flow::kPlain},
    {"call [eax+4]", {0xFF, 0x50, 0x04, 0x90}, 3, Flow::kPlain},
    {"ret 8", {0xC2, 0x08, 0x00, 0x90}, 3, Flow::kReturn},
    {"ret", {0xC3, 0x90}, 1, Flow::kReturn},
    {"jmp [abs]", {0xFF, 0x25, 0xA8, 0xF6, 0x64, 0x7B, 0x90}, 6, Flow::kJmpIndirect},
    {"call rel32", {0xE8, 0x8D, 0x10, 0x00, 0x00, 0x90}, 5, Flow::kCallRel32},
    {"jmp rel32", {0xE9, 0x92, 0x10, 0x00, 0x00, 0x90}, 5, Flow::kJmpRel32},
    {"jne rel32", {0x0F, 0x85, 0x98, 0x10, 0x00, 0x00, 0x90}, 6, Flow::kJccRel32},
    {"jz rel8", {0x74, 0x05, 0x90}, 2, Flow::kJccRel8},
    {"jz rel8 with a hint prefix", {0x3E, 0x74, 0x05, 0x90}, 3, Flow::kJccRel8},
    {"jmp rel8", {0xEB, 0xF9, 0x90}, 2, Flow::kJmpRel8},
    {"loop rel8", {0xE2, 0xFE, 0x90}, 2, Flow::kLoopRel8},
    {"int3", {0xCC, 0xCC}, 1, Flow::kTrap},
    {"ud2", {0x0F, 0x0B, 0x90}, 2, Flow::kTrap},
};

TEST(X86Length, KnownEncodings) {
  for (const Case& c : kCases) {
    const auto in = decodeInstruction(c.bytes.data(), c.bytes.size());
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the text names
    // the row that failed.
    EXPECT_EQ(in.length, c.length) << c.text;
    EXPECT_EQ(in.flow, c.flow) << c.text;
  }
}

TEST(X86Length, RelativeOperands) {
  const uint8_t call[] = {0xE8, 0xFB, 0xFF, 0xFF, 0xFF};  // call to itself
  auto in = decodeInstruction(call, sizeof call);
  // The offset is counted from the start of the instruction, so it is 1 here, just past the E8
  // opcode.
  EXPECT_EQ(in.relOffset, 1u);
  EXPECT_EQ(in.relSize, 4u);
  // target() takes the address of the instruction itself, but the displacement counts from its
  // end: 0x1000 + 5 - 5 = 0x1000.
  EXPECT_EQ(in.target(0x1000), 0x1000u);

  const uint8_t jcc[] = {0x2E, 0x7C, 0x80};  // jl -128, with a hint prefix
  in = decodeInstruction(jcc, sizeof jcc);
  // The hint prefix counts towards the length, which is why the target below is based on 0x1000 +
  // 3.
  EXPECT_EQ(in.prefixes, 1u);
  // The condition is the low four bits of the opcode, 0x7C.
  EXPECT_EQ(in.condition, 0xCu);
  EXPECT_EQ(in.relSize, 1u);
  // The byte 0x80 must be sign-extended: 0x1003 - 128 = 0xF83. Read as unsigned it would give
  // 0x1083.
  EXPECT_EQ(in.target(0x1000), 0x1000u + 3 - 128);
}

TEST(X86Length, RefusesWhatItCannotDecode) {
  const struct {
    const char* text;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"prefixes only", {0x66, 0xF3, 0x2E}},
      {"call rel32 cut off", {0xE8, 0x00, 0x00}},
      {"modrm cut off", {0x8B}},
      {"SIB cut off", {0x8B, 0x04}},
      {"disp32 cut off", {0x8B, 0x05, 0x00, 0x00}},
      {"immediate cut off", {0x81, 0xEC, 0x00, 0x02}},
      {"call rel16 (operand-size prefix)", {0x66, 0xE8, 0x00, 0x00, 0x90}},
      {"jmp rel8 with operand-size prefix", {0x66, 0xEB, 0x00, 0x90}},
      {"VEX vzeroupper", {0xC5, 0xF8, 0x77}},
      {"3DNow escape", {0x0F, 0x0F, 0xC1, 0x9E}},
      {"FF /7", {0xFF, 0xFF, 0x90}},
      {"sixteen prefixes", std::vector<uint8_t>(16, 0x66)},
  };
  for (const auto& c : cases) EXPECT_FALSE(decodeInstruction(c.bytes.data(), c.bytes.size()).valid()) << c.text;
}

TEST(X86Length, NeverReadsPastWhatIsAvailable) {
  // Every prefix of a long instruction is refused rather than read beyond.
  const uint8_t full[] = {0x64, 0xC7, 0x84, 0x98, 0x78, 0x56, 0x34, 0x12, 0x44, 0x33, 0x22, 0x11};
  // ASSERT, because the loop below proves something only if all 12 bytes form one instruction:
  // prefix, opcode, ModRM, SIB, disp32 and imm32.
  ASSERT_EQ(decodeInstruction(full, sizeof full).length, sizeof full);
  // Runs from 0 to 11, so the cut falls once inside or before every field; at n = 8, for example,
  // just the immediate is absent.
  for (size_t n = 0; n < sizeof full; ++n) {
    std::vector<uint8_t> cut(full, full + n);  // a heap block of exactly n bytes
    EXPECT_FALSE(decodeInstruction(cut.data(), cut.size()).valid()) << n;
  }
}

}  // namespace
