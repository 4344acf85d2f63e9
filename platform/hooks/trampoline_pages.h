// Executable memory for trampolines. Each commit gets fresh pages: they are written while
// read-write, then made execute-read and never written again, so no page that a thread may
// be running is ever without execute rights (data-execution prevention stays on). Pages
// are never freed: a thread may still be inside a trampoline after its detour is detached.
// Thread: only the thread that owns the open transaction.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessark::hooks {

class TrampolinePages {
 public:
  // Fresh read-write memory for `bytes` bytes, or nullptr.
  uint8_t* allocate(size_t bytes);
  // Makes what `allocate` gave execute-read. False when the system refused.
  bool seal(uint8_t* block, size_t bytes);
  // Gives back a block that was never sealed (an aborted commit).
  void discard(uint8_t* block, size_t bytes);

 private:
  uint8_t* reserved_ = nullptr;  // current reservation
  size_t used_ = 0;              // bytes of it handed out, in whole pages
};

}  // namespace tessark::hooks
