// Hooking Wine's own clocks: each seen hooked by a direct call, through GetProcAddress
// and through another DLL's import, then detached with its bytes back as they were.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <vector>

#include "detours.h"
#include "hook_once.h"
#include "probe_dll.h"

namespace {

constexpr DWORD kTickMarker = 0x7E57AB1E;
constexpr DWORD kTimeMarker = 0x0BADF00D;
constexpr LONGLONG kPerfMarker = 0x1122334455667788LL;
constexpr size_t kBefore = 5;  // a hot-patch pad
constexpr size_t kAfter = 16;

// Null until a test stores an address, so the trampoline readers may run only after that.
PVOID gRealTick = nullptr;
PVOID gRealTime = nullptr;
PVOID gRealPerf = nullptr;

DWORD WINAPI markedTick() { return kTickMarker; }
DWORD WINAPI markedTime() { return kTimeMarker; }
BOOL WINAPI markedPerf(LARGE_INTEGER* counter) {
  counter->QuadPart = kPerfMarker;
  return TRUE;
}

template <typename F>
F procedure(const char* module, const char* name) {
  // GetModuleHandleA loads nothing, so the DLL must already be in the process. The lookup is
  // repeated on each call.
  return reinterpret_cast<F>(GetProcAddress(GetModuleHandleA(module), name));
}

uint64_t tickDirect() { return GetTickCount(); }
uint64_t tickLookedUp() { return procedure<DWORD(WINAPI*)()>("kernel32.dll", "GetTickCount")(); }
uint64_t tickTrampoline() { return reinterpret_cast<DWORD(WINAPI*)()>(gRealTick)(); }
uint64_t timeDirect() { return timeGetTime(); }
uint64_t timeLookedUp() { return procedure<DWORD(WINAPI*)()>("winmm.dll", "timeGetTime")(); }
uint64_t timeTrampoline() { return reinterpret_cast<DWORD(WINAPI*)()>(gRealTime)(); }
// The one reader body for all the performance-counter paths; it also requires the call, hooked or
// not, to report success.
uint64_t perfOf(BOOL(WINAPI* query)(LARGE_INTEGER*)) {
  LARGE_INTEGER c;
  c.QuadPart = 0;
  EXPECT_TRUE(query(&c));
  return static_cast<uint64_t>(c.QuadPart);
}
uint64_t perfDirect() { return perfOf(QueryPerformanceCounter); }
uint64_t perfLookedUp() {
  return perfOf(procedure<BOOL(WINAPI*)(LARGE_INTEGER*)>("kernel32.dll", "QueryPerformanceCounter"));
}
uint64_t perfTrampoline() { return perfOf(reinterpret_cast<BOOL(WINAPI*)(LARGE_INTEGER*)>(gRealPerf)); }
uint64_t probeTick() { return probe_tick(); }
uint64_t probeTime() { return probe_time(); }
uint64_t probePerf() { return static_cast<uint64_t>(probe_perf()); }

struct Clock {
  const char* name;
  PVOID function;  // what a caller holds: the import
  PVOID* real;     // the pointer the hook is attached through
  PVOID detour;
  uint64_t marker;
  uint64_t (*readers[3])();  // direct, GetProcAddress, another DLL's import
  uint64_t (*trampoline)();
};

const Clock kClocks[] = {
    {"GetTickCount",
     reinterpret_cast<PVOID>(&GetTickCount),
     &gRealTick,
     reinterpret_cast<PVOID>(markedTick),
     kTickMarker,
     {tickDirect, tickLookedUp, probeTick},
     tickTrampoline},
    {"QueryPerformanceCounter",
     reinterpret_cast<PVOID>(&QueryPerformanceCounter),
     &gRealPerf,
     reinterpret_cast<PVOID>(markedPerf),
     static_cast<uint64_t>(kPerfMarker),
     {perfDirect, perfLookedUp, probePerf},
     perfTrampoline},
    {"timeGetTime",
     reinterpret_cast<PVOID>(&timeGetTime),
     &gRealTime,
     reinterpret_cast<PVOID>(markedTime),
     kTimeMarker,
     {timeDirect, timeLookedUp, probeTime},
     timeTrampoline},
};
const char* const kPaths[] = {"direct call", "GetProcAddress", "another DLL's import"};

// Copies 21 bytes, from code - 5 up to code + 16, so that a change to the pad before the function
// is seen as well as one to its first instructions.
std::vector<uint8_t> bytesAround(const uint8_t* code) { return {code - kBefore, code + kAfter}; }

LONG attach(PVOID* real, PVOID detour) { return hookOnce(true, real, detour); }
LONG detach(PVOID* real, PVOID detour) { return hookOnce(false, real, detour); }

class ClockHook : public ::testing::TestWithParam<Clock> {};

TEST_P(ClockHook, SeenByEveryCallerThenRestored) {
  const Clock& c = GetParam();
  *c.real = c.function;
  // The import may lead through a stub, so the bytes to compare are those of the code it ends at,
  // saved before the hook changes them.
  auto* code = static_cast<uint8_t*>(DetourCodeFromPointer(c.function, nullptr));
  const std::vector<uint8_t> original = bytesAround(code);
  // An unhooked reading, the lower bound for the later real ones.
  const uint64_t before = c.readers[0]();

  ASSERT_EQ(attach(c.real, c.detour), NO_ERROR);
  EXPECT_NE(*c.real, c.function);
  EXPECT_NE(bytesAround(code), original) << "the code behind the import was not patched";
  // Changing only this program's import table would satisfy the first path but not the other two,
  // so this shows that the shared code itself is patched.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.readers[i](), c.marker) << kPaths[i];
  // The trampoline still runs the real clock.
  const uint64_t real = c.trampoline();
  EXPECT_NE(real, c.marker);
  EXPECT_GE(real, before);

  ASSERT_EQ(detach(c.real, c.detour), NO_ERROR);
  EXPECT_EQ(*c.real, c.function);
  // Detaching must restore the bytes exactly, the pad included.
  EXPECT_EQ(bytesAround(code), original);
  for (int i = 0; i < 3; ++i) {
    const uint64_t now = c.readers[i]();
    EXPECT_NE(now, c.marker) << kPaths[i];
    EXPECT_GE(now, before) << kPaths[i];
  }
}

// The clock names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Wine, ClockHook, ::testing::ValuesIn(kClocks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClockHookPaths, WhichPatchEachClockGets) {
  // GetTickCount is hot-patchable; the kernel32 stub of QueryPerformanceCounter leads on
  // into ntdll, whose code is what gets patched; timeGetTime has no hot-patch prologue.
  auto* tick = static_cast<uint8_t*>(DetourCodeFromPointer(reinterpret_cast<PVOID>(&GetTickCount), nullptr));
  EXPECT_EQ(tick, reinterpret_cast<uint8_t*>(&GetTickCount));
  // 8B FF is mov edi,edi, the two-byte filler that a hot patch overwrites.
  EXPECT_EQ(tick[0], 0x8B);
  EXPECT_EQ(tick[1], 0xFF);
  EXPECT_EQ(DetourCodeFromPointer(reinterpret_cast<PVOID>(&QueryPerformanceCounter), nullptr),
            procedure<PVOID>("ntdll.dll", "RtlQueryPerformanceCounter"));
  auto* time = static_cast<uint8_t*>(DetourCodeFromPointer(reinterpret_cast<PVOID>(&timeGetTime), nullptr));
  EXPECT_FALSE(time[0] == 0x8B && time[1] == 0xFF);

  // Hooked with the hot patch, the pointer resumes right after mov edi,edi; hooked by
  // moving instructions, it holds a trampoline elsewhere.
  gRealTick = reinterpret_cast<PVOID>(&GetTickCount);
  gRealTime = reinterpret_cast<PVOID>(&timeGetTime);
  ASSERT_EQ(attach(&gRealTick, reinterpret_cast<PVOID>(markedTick)), NO_ERROR);
  ASSERT_EQ(attach(&gRealTime, reinterpret_cast<PVOID>(markedTime)), NO_ERROR);
  // Two bytes on is the first instruction after the filler, so no code had to be moved.
  EXPECT_EQ(gRealTick, tick + 2);
  MEMORY_BASIC_INFORMATION info;
  ASSERT_TRUE(VirtualQuery(gRealTime, &info, sizeof info));
  // Private memory rather than a DLL's image shows that the trampoline was allocated, and the
  // protection shows that it was not left writable.
  EXPECT_EQ(info.Type, static_cast<DWORD>(MEM_PRIVATE));
  EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
  // Hooks act on the whole process, so both must come off before another test reads a clock.
  ASSERT_EQ(detach(&gRealTick, reinterpret_cast<PVOID>(markedTick)), NO_ERROR);
  ASSERT_EQ(detach(&gRealTime, reinterpret_cast<PVOID>(markedTime)), NO_ERROR);
}

}  // namespace
