// The hooking transaction: queued attaches and detaches, checked when queued and again
// before the commit writes its first byte, so that a commit changes everything or nothing.
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "code_follow.h"
#include "code_memory.h"
#include "detours.h"
#include "process_threads.h"
#include "relocator.h"
#include "trampoline_pages.h"
#include "x86_length.h"

namespace tessark::hooks {
namespace {

constexpr size_t kPad = 5;                  // int3/nop bytes before a hot-patchable entry
constexpr size_t kHotPatchSize = kPad + 2;  // the pad and the entry's mov edi,edi
constexpr uint8_t kShortJumpToPad[2] = {0xEB, 0xF9};
constexpr size_t kReadAhead = kLookAhead + 2 * kMaxInstruction;
constexpr size_t kMaxPatch = kHotPatchSize;

uint32_t address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

void putJump(uint8_t* at, uint32_t from, const void* to) {
  const uint32_t rel = address(to) - (from + kJumpSize);
  at[0] = 0xE9;
  std::memcpy(at + 1, &rel, 4);
}

bool isHotPatchable(const uint8_t* entry) {
  const uint8_t* pad = entry - kPad;
  if (readableBytes(pad, kHotPatchSize) < kHotPatchSize || !isExecutable(pad, kHotPatchSize)) return false;
  if (entry[0] != 0x8B || entry[1] != 0xFF) return false;
  for (size_t i = 0; i < kPad; ++i)
    if (pad[i] != 0xCC && pad[i] != 0x90) return false;
  return true;
}

// The bytes one hook rewrites: the pad and the entry's first two bytes of a hot-patchable
// function, or the first five bytes of any other.
struct Patch {
  uint8_t* entry = nullptr;
  bool hotPatch = false;
  uint8_t original[kMaxPatch] = {};
  uint8_t replacement[kMaxPatch] = {};

  uint8_t* start() const { return hotPatch ? entry - kPad : entry; }
  size_t size() const { return hotPatch ? kHotPatchSize : kJumpSize; }

  // Hot patch: the pad is written while the entry still runs the old code, then the
  // entry's two bytes in one store; undone in the opposite order.
  void write(const uint8_t* bytes, bool undo) const {
    if (!hotPatch) {
      writeCode(entry, bytes, kJumpSize);
      return;
    }
    auto writePad = [&] {
      for (size_t i = 0; i < kPad; ++i) reinterpret_cast<volatile uint8_t*>(entry - kPad)[i] = bytes[i];
      std::atomic_thread_fence(std::memory_order_seq_cst);
    };
    if (!undo) writePad();
    writeCode(entry, bytes + kPad, 2);
    if (undo) writePad();
  }
  void flush() const { FlushInstructionCache(GetCurrentProcess(), start(), size()); }
};

// One attached detour. Owned by State::hooks from its commit to its detach.
struct Hook {
  PVOID* pointer = nullptr;
  PVOID original = nullptr;  // *pointer before the attach, given back at the detach
  PVOID detour = nullptr;
  uint8_t* trampoline = nullptr;  // *pointer while attached
  Patch patch;
  Relocation relocation;  // general path: where each moved instruction went
};

struct Operation {
  bool attach = true;
  PVOID* pointer = nullptr;
  PVOID detour = nullptr;
  uint8_t* entry = nullptr;  // attach: the code to patch
  bool hotPatch = false;     // attach
  size_t covered = 0;        // attach: bytes the patch or the moved code spans
  Hook* hook = nullptr;      // detach
};

struct Suspended {
  HANDLE thread;
  CONTEXT context;
  bool haveContext;
  bool moved;
};

// Process-wide state. Everything except `owner` is touched only by the owner thread of
// the open transaction. Never destroyed: detours may run during process exit.
struct State {
  std::atomic<DWORD> owner{0};
  LONG pendingError = NO_ERROR;
  std::vector<Operation> operations;
  std::vector<HANDLE> threads;
  std::vector<std::unique_ptr<Hook>> hooks;
  TrampolinePages pages;
};

State& state() {
  static State* s = new State;
  return *s;
}

bool ownsTransaction() { return state().owner.load() == GetCurrentThreadId(); }

LONG fail(LONG error) {
  state().pendingError = error;
  return error;
}

void endTransaction() {
  State& s = state();
  for (HANDLE t : s.threads) CloseHandle(t);
  s.threads.clear();
  s.operations.clear();
  s.pendingError = NO_ERROR;
  s.owner.store(0);
}

// True when [lo, hi) overlaps bytes that a queued operation or a live hook rewrites.
bool overlapsOthers(const uint8_t* lo, const uint8_t* hi) {
  State& s = state();
  for (const Operation& op : s.operations)
    if (op.attach && lo < op.entry + op.covered && op.entry - (op.hotPatch ? kPad : 0) < hi) return true;
  for (const auto& h : s.hooks) {
    const uint8_t* first = h->patch.start();
    const uint8_t* last = h->patch.hotPatch ? h->patch.entry + 2 : h->patch.entry + h->relocation.covered;
    if (lo < last && first < hi) return true;
  }
  return false;
}

// Moves the start of `entry` into a trampoline at `trampoline` (a copy is read first).
RelocateStatus relocateEntry(const uint8_t* entry, uint32_t trampoline, Relocation* out) {
  uint8_t copy[kReadAhead];
  const size_t n = readableBytes(entry, sizeof copy);
  if (n < kJumpSize || !isExecutable(entry, kJumpSize)) return RelocateStatus::kUndecodable;
  std::memcpy(copy, entry, n);
  return relocate(copy, n, address(entry), trampoline, kJumpSize, out);
}

LONG queueAttach(PVOID* pointer, PVOID detour) {
  State& s = state();
  if (!pointer) return fail(ERROR_INVALID_HANDLE);
  if (!*pointer || !detour) return fail(ERROR_INVALID_PARAMETER);
  Operation op;
  op.pointer = pointer;
  op.detour = detour;
  op.entry = followJumps(static_cast<uint8_t*>(*pointer));
  op.hotPatch = isHotPatchable(op.entry);
  if (op.hotPatch) {
    op.covered = 2;
  } else {
    Relocation check;
    if (relocateEntry(op.entry, address(op.entry), &check) != RelocateStatus::kOk) return fail(ERROR_INVALID_BLOCK);
    op.covered = check.covered;
  }
  const uint8_t* lo = op.entry - (op.hotPatch ? kPad : 0);
  if (overlapsOthers(lo, op.entry + op.covered)) return fail(ERROR_INVALID_OPERATION);
  s.operations.push_back(op);
  return NO_ERROR;
}

LONG queueDetach(PVOID* pointer, PVOID detour) {
  State& s = state();
  if (!pointer || !*pointer) return fail(ERROR_INVALID_HANDLE);
  Hook* hook = nullptr;
  for (const auto& h : s.hooks)
    if (h->trampoline == *pointer && h->detour == detour) hook = h.get();
  if (!hook) return fail(ERROR_INVALID_BLOCK);
  for (const Operation& op : s.operations)
    if (!op.attach && op.hook == hook) return fail(ERROR_INVALID_OPERATION);
  // Something else patched over this hook: putting the old bytes back would break it.
  const Patch& p = hook->patch;
  if (readableBytes(p.start(), p.size()) < p.size() || std::memcmp(p.start(), p.replacement, p.size()) != 0)
    return fail(ERROR_INVALID_BLOCK);
  Operation op;
  op.attach = false;
  op.pointer = pointer;
  op.detour = detour;
  op.hook = hook;
  s.operations.push_back(op);
  return NO_ERROR;
}

// Builds the hooks of the queued attaches, trampolines included; writes no target byte.
LONG prepareAttaches(uint8_t* block, std::vector<std::unique_ptr<Hook>>* created) {
  size_t slot = 0;
  for (const Operation& op : state().operations) {
    if (!op.attach) continue;
    auto hook = std::make_unique<Hook>();
    hook->pointer = op.pointer;
    hook->original = *op.pointer;
    hook->detour = op.detour;
    Patch& p = hook->patch;
    p.entry = op.entry;
    p.hotPatch = op.hotPatch;
    std::memcpy(p.original, p.start(), p.size());
    if (op.hotPatch) {
      putJump(p.replacement, address(p.start()), op.detour);
      std::memcpy(p.replacement + kPad, kShortJumpToPad, 2);
      hook->trampoline = op.entry + 2;  // the rest of the function, after mov edi,edi
    } else {
      uint8_t* trampoline = block + slot++ * kTrampolineSize;
      if (relocateEntry(op.entry, address(trampoline), &hook->relocation) != RelocateStatus::kOk)
        return ERROR_INVALID_BLOCK;  // the code changed since it was queued
      std::memset(trampoline, 0xCC, kTrampolineSize);
      std::memcpy(trampoline, hook->relocation.code, hook->relocation.size);
      putJump(p.replacement, address(op.entry), op.detour);
      hook->trampoline = trampoline;
    }
    created->push_back(std::move(hook));
  }
  return NO_ERROR;
}

// Where a suspended thread must continue so that it never runs half-rewritten code.
// False when it stands somewhere that cannot be mapped.
bool moveThread(Suspended* t, const std::vector<std::unique_ptr<Hook>>& created) {
  if (!t->haveContext) return true;
  const uint32_t eip = t->context.Eip;
  for (const auto& h : created) {
    if (h->patch.hotPatch) continue;  // two bytes, one instruction: nothing to be inside of
    const uint32_t offset = eip - address(h->patch.entry);
    if (offset == 0 || offset >= h->relocation.covered) continue;
    const int moved = h->relocation.trampolineOffset(offset);
    if (moved < 0) return false;
    t->context.Eip = address(h->trampoline) + moved;
    t->moved = true;
  }
  for (const Operation& op : state().operations) {
    // About to take the pad's jump that the detach removes: go where it led.
    if (!op.attach && op.hook->patch.hotPatch && eip == address(op.hook->patch.start())) {
      t->context.Eip = address(op.hook->detour);
      t->moved = true;
    }
  }
  return true;
}

LONG commit() {
  State& s = state();
  size_t moved = 0;
  for (const Operation& op : s.operations)
    if (op.attach && !op.hotPatch) ++moved;

  const size_t blockBytes = moved * kTrampolineSize;
  uint8_t* block = nullptr;
  if (moved && !(block = s.pages.allocate(blockBytes))) return ERROR_NOT_ENOUGH_MEMORY;
  auto discard = [&] {
    if (block) s.pages.discard(block, blockBytes);
  };

  std::vector<std::unique_ptr<Hook>> created;
  LONG prepared = NO_ERROR;
  try {
    created.reserve(s.operations.size());
    prepared = prepareAttaches(block, &created);
  } catch (const std::bad_alloc&) {
    prepared = ERROR_NOT_ENOUGH_MEMORY;
  }
  if (prepared) {
    discard();
    return prepared;
  }
  if (block && !s.pages.seal(block, blockBytes)) {
    discard();
    return ERROR_NOT_ENOUGH_MEMORY;
  }

  WritableCode writable;
  writable.reserve(s.operations.size());
  for (const auto& h : created) {
    if (!writable.add(h->patch.start(), h->patch.size())) {
      writable.restore();
      discard();
      return ERROR_INVALID_BLOCK;
    }
  }
  for (const Operation& op : s.operations) {
    if (!op.attach && !writable.add(op.hook->patch.start(), op.hook->patch.size())) {
      writable.restore();
      discard();
      return ERROR_INVALID_BLOCK;
    }
  }

  // From here until the threads run again nothing may allocate: a suspended thread may
  // hold the heap's lock.
  // Every other thread is held, not only the named ones: a thread that is not named but
  // runs a target's first bytes while they change would run a mix of old and new code.
  ProcessThreads others;
  std::vector<HANDLE> held;
  std::vector<Suspended> suspended;
  try {
    others.collect(s.threads);
    held = s.threads;
    held.insert(held.end(), others.handles().begin(), others.handles().end());
    s.hooks.reserve(s.hooks.size() + created.size());
    suspended.reserve(held.size());
  } catch (const std::bad_alloc&) {
    writable.restore();
    discard();
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  for (HANDLE t : held) {
    if (SuspendThread(t) == static_cast<DWORD>(-1)) continue;  // gone already
    Suspended entry{t, {}, false, false};
    entry.context.ContextFlags = CONTEXT_CONTROL;
    entry.haveContext = GetThreadContext(t, &entry.context) != 0;
    suspended.push_back(entry);
  }
  auto resumeAll = [&] {
    for (Suspended& t : suspended) {
      if (t.moved) SetThreadContext(t.thread, &t.context);
      ResumeThread(t.thread);
    }
  };
  for (Suspended& t : suspended) {
    if (!moveThread(&t, created)) {
      for (Suspended& u : suspended) u.moved = false;
      resumeAll();
      writable.restore();
      discard();
      return ERROR_INVALID_BLOCK;
    }
  }

  // The trampoline runs the original code, so callers may hold it before the patch lands.
  for (const auto& h : created) *h->pointer = h->trampoline;
  for (const auto& h : created) {
    h->patch.write(h->patch.replacement, false);
    h->patch.flush();
  }
  for (const Operation& op : s.operations) {
    if (op.attach) continue;
    op.hook->patch.write(op.hook->patch.original, true);
    op.hook->patch.flush();
    *op.pointer = op.hook->original;
  }
  resumeAll();
  writable.restore();

  for (auto& h : created) s.hooks.push_back(std::move(h));
  for (const Operation& op : s.operations) {
    if (op.attach) continue;
    for (size_t i = 0; i < s.hooks.size(); ++i) {
      if (s.hooks[i].get() == op.hook) {
        s.hooks.erase(s.hooks.begin() + i);
        break;
      }
    }
  }
  return NO_ERROR;
}

// Queues one operation into the caller's open transaction.
LONG queue(LONG (*queueOne)(PVOID*, PVOID), PVOID* pointer, PVOID detour) {
  if (!ownsTransaction()) return ERROR_INVALID_OPERATION;
  if (LONG e = state().pendingError) return e;
  try {
    return queueOne(pointer, detour);
  } catch (const std::bad_alloc&) {
    return fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace
}  // namespace tessark::hooks

using namespace tessark::hooks;

extern "C" {

LONG WINAPI DetourTransactionBegin(void) {
  DWORD expected = 0;
  if (!state().owner.compare_exchange_strong(expected, GetCurrentThreadId())) return ERROR_INVALID_OPERATION;
  return NO_ERROR;
}

LONG WINAPI DetourTransactionAbort(void) {
  if (!ownsTransaction()) return ERROR_INVALID_OPERATION;
  endTransaction();
  return NO_ERROR;
}

LONG WINAPI DetourUpdateThread(HANDLE thread) {
  if (!ownsTransaction()) return ERROR_INVALID_OPERATION;
  State& s = state();
  if (s.pendingError) return s.pendingError;
  const DWORD id = thread ? GetThreadId(thread) : 0;
  if (id == 0) return fail(ERROR_INVALID_HANDLE);
  if (id == GetCurrentThreadId()) return NO_ERROR;
  for (HANDLE t : s.threads)
    if (GetThreadId(t) == id) return NO_ERROR;
  HANDLE copy = nullptr;
  const DWORD access = THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_SET_CONTEXT | THREAD_QUERY_INFORMATION;
  if (!DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &copy, access, FALSE, 0))
    return fail(static_cast<LONG>(GetLastError()));
  try {
    s.threads.push_back(copy);
  } catch (const std::bad_alloc&) {
    CloseHandle(copy);
    return fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  return NO_ERROR;
}

LONG WINAPI DetourAttach(PVOID* pointer, PVOID detour) { return queue(queueAttach, pointer, detour); }

LONG WINAPI DetourDetach(PVOID* pointer, PVOID detour) { return queue(queueDetach, pointer, detour); }

LONG WINAPI DetourTransactionCommit(void) {
  if (!ownsTransaction()) return ERROR_INVALID_OPERATION;
  LONG result = state().pendingError;
  if (result == NO_ERROR) {
    try {
      result = commit();
    } catch (const std::bad_alloc&) {
      result = ERROR_NOT_ENOUGH_MEMORY;
    }
  }
  endTransaction();
  return result;
}

PVOID WINAPI DetourCodeFromPointer(PVOID pointer, PVOID* globals) {
  if (globals) *globals = nullptr;
  return followJumps(static_cast<uint8_t*>(pointer));
}

}  // extern "C"
