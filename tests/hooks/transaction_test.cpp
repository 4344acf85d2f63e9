// Transactions on functions whose bytes the tests choose: all or nothing, moved relative
// branches, following stubs, and the rules of the transaction itself.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <thread>
#include <vector>

#include "detours.h"
#include "fixtures.h"
#include "hook_once.h"

namespace {

using Branchy = int(__attribute__((fastcall)) *)(int);

PVOID gRealBranchy = nullptr;
int __attribute__((fastcall)) detouredBranchy(int x) { return 1000 + reinterpret_cast<Branchy>(gRealBranchy)(x); }

PVOID gDummy = nullptr;
int dummyDetour() { return -1; }

PVOID fn(const void* f) { return const_cast<PVOID>(f); }

std::vector<uint8_t> bytesOf(PVOID code) {
  auto* p = static_cast<uint8_t*>(DetourCodeFromPointer(code, nullptr));
  return {p - 5, p + 16};
}

TEST(HookTransaction, OneUnpatchableTargetChangesNothing) {
  const struct {
    const char* text;
    PVOID target;
  } unpatchable[] = {
      {"loop back into the first bytes", fn(reinterpret_cast<void*>(fixture_loopy))},
      {"function ends inside the patch", fn(reinterpret_cast<void*>(fixture_short_start))},
      {"code in non-executable memory", fn(fixture_data_code)},
  };
  for (const auto& bad : unpatchable) {
    SCOPED_TRACE(bad.text);
    PVOID good[] = {fn(reinterpret_cast<void*>(&GetTickCount)), fn(reinterpret_cast<void*>(&timeGetTime)),
                    fn(reinterpret_cast<void*>(fixture_branchy))};
    const PVOID goodBefore[] = {good[0], good[1], good[2]};
    std::vector<std::vector<uint8_t>> bytesBefore;
    for (PVOID g : good) bytesBefore.push_back(bytesOf(g));
    const std::vector<uint8_t> badBefore = bytesOf(bad.target);
    PVOID badPointer = bad.target;

    ASSERT_EQ(DetourTransactionBegin(), NO_ERROR);
    DetourUpdateThread(GetCurrentThread());
    for (PVOID& g : good) EXPECT_EQ(DetourAttach(&g, fn(reinterpret_cast<void*>(dummyDetour))), NO_ERROR);
    EXPECT_EQ(DetourAttach(&badPointer, fn(reinterpret_cast<void*>(dummyDetour))), ERROR_INVALID_BLOCK);
    EXPECT_EQ(DetourTransactionCommit(), ERROR_INVALID_BLOCK);

    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(good[i], goodBefore[i]) << i;
      EXPECT_EQ(bytesOf(good[i]), bytesBefore[i]) << i;
    }
    EXPECT_EQ(badPointer, bad.target);
    EXPECT_EQ(bytesOf(bad.target), badBefore);
    EXPECT_EQ(fixture_branchy(1), 42);
    EXPECT_EQ(fixture_loopy(), 10);
  }
}

TEST(HookTransaction, MovedRelativeCallAndBranchStillWork) {
  const std::vector<uint8_t> before = bytesOf(fn(reinterpret_cast<void*>(fixture_branchy)));
  gRealBranchy = fn(reinterpret_cast<void*>(fixture_branchy));
  ASSERT_EQ(hookOnce(true, &gRealBranchy, fn(reinterpret_cast<void*>(detouredBranchy))), NO_ERROR);

  // Through the detour: the trampoline's re-aimed call reaches fixture_helper, and its
  // widened jz reaches the original code's other branch.
  EXPECT_EQ(fixture_branchy(1), 1042);
  EXPECT_EQ(fixture_branchy(0), 1007);
  EXPECT_EQ(reinterpret_cast<Branchy>(gRealBranchy)(5), 46);
  EXPECT_EQ(reinterpret_cast<Branchy>(gRealBranchy)(0), 7);

  const PVOID trampoline = gRealBranchy;
  ASSERT_EQ(hookOnce(false, &gRealBranchy, fn(reinterpret_cast<void*>(detouredBranchy))), NO_ERROR);
  EXPECT_EQ(gRealBranchy, fn(reinterpret_cast<void*>(fixture_branchy)));
  EXPECT_EQ(bytesOf(gRealBranchy), before);
  EXPECT_EQ(fixture_branchy(1), 42);
  // The trampoline outlives the detach: a caller that still holds it is safe.
  EXPECT_EQ(reinterpret_cast<Branchy>(trampoline)(2), 43);
}

DWORD WINAPI idle(void*) { return 0; }

// A suspended thread that will resume at `eip` with ecx = `ecx` and ZF clear, returning
// from there into fixture_exit_with_eax.
HANDLE parkedThread(PVOID eip, DWORD ecx) {
  HANDLE t = CreateThread(nullptr, 0, idle, nullptr, CREATE_SUSPENDED, nullptr);
  if (!t) return nullptr;
  CONTEXT c;
  c.ContextFlags = CONTEXT_FULL;
  if (!GetThreadContext(t, &c)) return nullptr;
  c.Esp = (c.Esp - 64) & ~15u;
  *reinterpret_cast<DWORD*>(c.Esp) = reinterpret_cast<DWORD>(fixture_exit_with_eax);
  c.Eip = reinterpret_cast<DWORD>(eip);
  c.Ecx = ecx;
  c.EFlags &= ~0x40u;  // ZF
  if (!SetThreadContext(t, &c)) return nullptr;
  return t;
}

DWORD eipOf(HANDLE t) {
  CONTEXT c;
  c.ContextFlags = CONTEXT_CONTROL;
  return GetThreadContext(t, &c) ? c.Eip : 0;
}

TEST(HookTransaction, ThreadInsideMovedBytesContinuesInTrampoline) {
  // Named or not, a thread of the process is held during the commit and moved.
  for (bool named : {true, false}) {
    SCOPED_TRACE(named ? "named thread" : "thread not named");
    // Parked on the jz, two bytes into the code that the attach moves away.
    auto* entry = reinterpret_cast<uint8_t*>(fixture_branchy);
    HANDLE t = parkedThread(entry + 2, 1);
    ASSERT_NE(t, nullptr);
    gRealBranchy = entry;
    ASSERT_EQ(DetourTransactionBegin(), NO_ERROR);
    ASSERT_EQ(DetourUpdateThread(GetCurrentThread()), NO_ERROR);
    if (named) ASSERT_EQ(DetourUpdateThread(t), NO_ERROR);
    ASSERT_EQ(DetourAttach(&gRealBranchy, fn(reinterpret_cast<void*>(detouredBranchy))), NO_ERROR);
    ASSERT_EQ(DetourTransactionCommit(), NO_ERROR);
    // The jz moved with its bytes: the trampoline holds test (2 bytes), then the jz.
    EXPECT_EQ(eipOf(t), reinterpret_cast<DWORD>(gRealBranchy) + 2);

    // It goes on through the widened jz and the re-aimed call: 1 + 41.
    ResumeThread(t);
    ASSERT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0) << "parked thread did not finish";
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 42u);
    CloseHandle(t);

    ASSERT_EQ(hookOnce(false, &gRealBranchy, fn(reinterpret_cast<void*>(detouredBranchy))), NO_ERROR);
  }
}

TEST(HookTransaction, ThreadOnHotPatchPadFollowsDetourAtDetach) {
  PVOID real = reinterpret_cast<PVOID>(&GetTickCount);
  auto* entry = static_cast<uint8_t*>(DetourCodeFromPointer(real, nullptr));
  ASSERT_EQ(hookOnce(true, &real, fn(reinterpret_cast<void*>(dummyDetour))), NO_ERROR);

  // Parked on the pad's jump, which the detach turns back into int3.
  HANDLE t = parkedThread(entry - 5, 0);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(DetourTransactionBegin(), NO_ERROR);
  ASSERT_EQ(DetourUpdateThread(t), NO_ERROR);
  ASSERT_EQ(DetourDetach(&real, fn(reinterpret_cast<void*>(dummyDetour))), NO_ERROR);
  ASSERT_EQ(DetourTransactionCommit(), NO_ERROR);
  EXPECT_EQ(entry[-5], 0xCC);
  EXPECT_EQ(eipOf(t), reinterpret_cast<DWORD>(dummyDetour));

  ResumeThread(t);
  ASSERT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0) << "parked thread did not finish";
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, static_cast<DWORD>(-1));  // what the detour gave
  CloseHandle(t);
}

TEST(HookTransaction, CodeFromPointerFollowsStubs) {
  const PVOID target = fn(reinterpret_cast<void*>(fixture_target));
  const struct {
    const char* text;
    PVOID from;
    PVOID to;
  } cases[] = {
      {"import thunk, then jump", fn(reinterpret_cast<void*>(fixture_thunk)), target},
      {"jmp rel32", fn(reinterpret_cast<void*>(fixture_jump)), target},
      {"empty hot-patch frame, then jump", fn(reinterpret_cast<void*>(fixture_frame_stub)), target},
      {"hot-patched entry", fn(reinterpret_cast<void*>(fixture_hotpatched)), target},
      {"short jump within real code", fn(reinterpret_cast<void*>(fixture_short_start)),
       fn(reinterpret_cast<void*>(fixture_short_start))},
      {"real code", target, target},
      {"null", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    PVOID globals = &globals;
    EXPECT_EQ(DetourCodeFromPointer(c.from, &globals), c.to) << c.text;
    EXPECT_EQ(globals, nullptr);
  }

  // Attaching through a stub patches the code behind it.
  PVOID real = fn(reinterpret_cast<void*>(fixture_thunk));
  ASSERT_EQ(hookOnce(true, &real, fn(reinterpret_cast<void*>(dummyDetour))), NO_ERROR);
  EXPECT_EQ(fixture_target(), -1);
  EXPECT_EQ(fixture_thunk(), -1);
  EXPECT_EQ(reinterpret_cast<int (*)()>(real)(), 1234);
  ASSERT_EQ(hookOnce(false, &real, fn(reinterpret_cast<void*>(dummyDetour))), NO_ERROR);
  EXPECT_EQ(real, fn(reinterpret_cast<void*>(fixture_thunk)));
  EXPECT_EQ(fixture_thunk(), 1234);
}

PVOID gOuter = nullptr;
PVOID gInner = nullptr;
int outerDetour() { return 2 * reinterpret_cast<int (*)()>(gOuter)(); }
int innerDetour() { return 1 + reinterpret_cast<int (*)()>(gInner)(); }

TEST(HookTransaction, SecondDetourOnTheSameFunctionChains) {
  // Two components hook one function: the second attach follows the entry's jump into the
  // first detour and hooks that, so both run; either may leave first.
  const PVOID target = fn(reinterpret_cast<void*>(fixture_target));
  const std::vector<uint8_t> before = bytesOf(target);
  for (bool innerLeavesFirst : {true, false}) {
    SCOPED_TRACE(innerLeavesFirst ? "inner leaves first" : "outer leaves first");
    gInner = gOuter = target;
    ASSERT_EQ(hookOnce(true, &gInner, fn(reinterpret_cast<void*>(innerDetour))), NO_ERROR);
    ASSERT_EQ(hookOnce(true, &gOuter, fn(reinterpret_cast<void*>(outerDetour))), NO_ERROR);
    EXPECT_EQ(fixture_target(), 2 * (1 + 1234));  // the later detour runs first
    if (innerLeavesFirst) {
      ASSERT_EQ(hookOnce(false, &gInner, fn(reinterpret_cast<void*>(innerDetour))), NO_ERROR);
      EXPECT_EQ(fixture_target(), 1234);
      ASSERT_EQ(hookOnce(false, &gOuter, fn(reinterpret_cast<void*>(outerDetour))), NO_ERROR);
    } else {
      ASSERT_EQ(hookOnce(false, &gOuter, fn(reinterpret_cast<void*>(outerDetour))), NO_ERROR);
      EXPECT_EQ(fixture_target(), 1 + 1234);
      ASSERT_EQ(hookOnce(false, &gInner, fn(reinterpret_cast<void*>(innerDetour))), NO_ERROR);
    }
    EXPECT_EQ(fixture_target(), 1234);
    EXPECT_EQ(bytesOf(target), before);
    EXPECT_EQ(innerDetour(), 1 + 1234) << "the first detour's own code is back too";
  }
}

TEST(HookTransaction, DetachLeavesForeignPatchAlone) {
  // Another kit rewrote the entry after our attach: putting our saved bytes back would
  // break its hook, so the detach is refused and nothing is written.
  PVOID real = fn(reinterpret_cast<void*>(fixture_target));
  ASSERT_EQ(hookOnce(true, &real, fn(reinterpret_cast<void*>(dummyDetour))), NO_ERROR);
  auto* entry = reinterpret_cast<uint8_t*>(fixture_target);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(entry, 5, PAGE_EXECUTE_READWRITE, &old));
  uint8_t ours[5];
  memcpy(ours, entry, 5);
  const uint8_t foreign[5] = {0xB8, 0x07, 0x00, 0x00, 0x00};  // mov eax, 7: falls into the rest
  memcpy(entry, foreign, 5);
  FlushInstructionCache(GetCurrentProcess(), entry, 5);

  const PVOID trampoline = real;
  EXPECT_EQ(hookOnce(false, &real, fn(reinterpret_cast<void*>(dummyDetour))), ERROR_INVALID_BLOCK);
  EXPECT_EQ(real, trampoline);
  EXPECT_EQ(memcmp(entry, foreign, 5), 0);

  memcpy(entry, ours, 5);
  FlushInstructionCache(GetCurrentProcess(), entry, 5);
  VirtualProtect(entry, 5, old, &old);
  ASSERT_EQ(hookOnce(false, &real, fn(reinterpret_cast<void*>(dummyDetour))), NO_ERROR);
  EXPECT_EQ(fixture_target(), 1234);
}

TEST(HookTransaction, Rules) {
  const PVOID detour = fn(reinterpret_cast<void*>(dummyDetour));
  gDummy = fn(reinterpret_cast<void*>(fixture_target));

  // Nothing without an open transaction.
  EXPECT_EQ(DetourAttach(&gDummy, detour), ERROR_INVALID_OPERATION);
  EXPECT_EQ(DetourUpdateThread(GetCurrentThread()), ERROR_INVALID_OPERATION);
  EXPECT_EQ(DetourTransactionCommit(), ERROR_INVALID_OPERATION);

  // One transaction at a time, used by the thread that opened it.
  ASSERT_EQ(DetourTransactionBegin(), NO_ERROR);
  EXPECT_EQ(DetourTransactionBegin(), ERROR_INVALID_OPERATION);
  LONG otherBegin = 0, otherAttach = 0;
  std::thread([&] {
    otherBegin = DetourTransactionBegin();
    otherAttach = DetourAttach(&gDummy, detour);
  }).join();
  EXPECT_EQ(otherBegin, ERROR_INVALID_OPERATION);
  EXPECT_EQ(otherAttach, ERROR_INVALID_OPERATION);

  // Bad arguments fail the whole transaction.
  EXPECT_EQ(DetourAttach(nullptr, detour), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DetourAttach(&gDummy, detour), ERROR_INVALID_HANDLE) << "the first error sticks";
  EXPECT_EQ(DetourTransactionCommit(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(fixture_target(), 1234);

  const struct {
    const char* text;
    LONG (*queue)();
    LONG error;
  } failing[] = {
      {"null detour", [] { return DetourAttach(&gDummy, nullptr); }, ERROR_INVALID_PARAMETER},
      {"detach of what was never attached",
       [] { return DetourDetach(&gDummy, fn(reinterpret_cast<void*>(dummyDetour))); }, ERROR_INVALID_BLOCK},
      {"the same target twice",
       [] {
         static PVOID second = fn(reinterpret_cast<void*>(fixture_target));
         DetourAttach(&gDummy, fn(reinterpret_cast<void*>(dummyDetour)));
         return DetourAttach(&second, fn(reinterpret_cast<void*>(dummyDetour)));
       },
       ERROR_INVALID_OPERATION},
      {"a thread handle that is none", [] { return DetourUpdateThread(nullptr); }, ERROR_INVALID_HANDLE},
  };
  for (const auto& f : failing) {
    gDummy = fn(reinterpret_cast<void*>(fixture_target));
    ASSERT_EQ(DetourTransactionBegin(), NO_ERROR) << f.text;
    EXPECT_EQ(f.queue(), f.error) << f.text;
    EXPECT_EQ(DetourTransactionCommit(), f.error) << f.text;
    EXPECT_EQ(gDummy, fn(reinterpret_cast<void*>(fixture_target))) << f.text;
    EXPECT_EQ(fixture_target(), 1234) << f.text;
  }

  // An aborted transaction changes nothing and ends.
  ASSERT_EQ(DetourTransactionBegin(), NO_ERROR);
  ASSERT_EQ(DetourAttach(&gDummy, detour), NO_ERROR);
  EXPECT_EQ(DetourTransactionAbort(), NO_ERROR);
  EXPECT_EQ(fixture_target(), 1234);
  EXPECT_EQ(DetourTransactionBegin(), NO_ERROR);
  EXPECT_EQ(DetourTransactionAbort(), NO_ERROR);
}

}  // namespace
