#include "code_follow.h"

#include <cstring>

#include "code_memory.h"

namespace tessark::hooks {
namespace {

constexpr int kMaxHops = 16;
// mov edi,edi; push ebp; mov ebp,esp; pop ebp: a hot-patch frame that does nothing.
constexpr uint8_t kEmptyFrame[] = {0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x5D};

int32_t read32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

bool isImportThunk(const uint8_t* p, size_t readable) { return readable >= 6 && p[0] == 0xFF && p[1] == 0x25; }
bool isLongJump(const uint8_t* p, size_t readable) { return readable >= 5 && p[0] == 0xE9; }

// One step along a stub, or nullptr when `p` is real code.
uint8_t* nextHop(uint8_t* p) {
  const size_t readable = readableBytes(p, sizeof kEmptyFrame + 6);
  if (isImportThunk(p, readable)) {
    auto* slot = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(static_cast<uint32_t>(read32(p + 2))));
    if (readableBytes(slot, 4) < 4) return nullptr;
    uint8_t* target;
    std::memcpy(&target, slot, sizeof target);
    return target;
  }
  if (isLongJump(p, readable)) return p + 5 + read32(p + 1);
  if (readable >= 2 && p[0] == 0xEB) {
    // A short jump is followed only onto another stub (a hot-patched entry jumps back
    // into its pad): at the start of ordinary code it is part of the function.
    uint8_t* target = p + 2 + static_cast<int8_t>(p[1]);
    const size_t there = readableBytes(target, 6);
    if (isImportThunk(target, there) || isLongJump(target, there)) return target;
    return nullptr;
  }
  if (readable >= sizeof kEmptyFrame + 6 && std::memcmp(p, kEmptyFrame, sizeof kEmptyFrame) == 0) {
    uint8_t* rest = p + sizeof kEmptyFrame;
    if (isImportThunk(rest, readable - sizeof kEmptyFrame) || isLongJump(rest, readable - sizeof kEmptyFrame))
      return rest;
  }
  return nullptr;
}

}  // namespace

uint8_t* followJumps(uint8_t* code) {
  if (!code) return nullptr;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    uint8_t* next = nextHop(code);
    if (!next) break;
    code = next;
  }
  return code;
}

}  // namespace tessark::hooks
