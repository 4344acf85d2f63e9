#include "handlers/time_scaling.h"

#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "detours.h"
#include "handlers/scaled_clock.h"

float timeScale = 1.0f;
bool timeScaleChanged = false;
bool timeHooksInstalled = false;

DWORD(WINAPI* realGetTickCount)() = GetTickCount;
BOOL(WINAPI* realQueryPerformanceCounter)(LARGE_INTEGER*) = QueryPerformanceCounter;
DWORD(WINAPI* realTimeGetTime)() = timeGetTime;

namespace {

const double kNearOne = 0.01;
// A factor near 1 after another one: the hooks stay, time runs just above real speed.
const float kAfterChangeScale = 1.001f;

// One lock and one state per hook. The locks live as long as the process: a thread may
// still be inside a hook while the hooks are detached, so they are never deleted.
struct HookState {
  HookState() { InitializeCriticalSection(&lock); }
  CRITICAL_SECTION lock;
};

struct TickHook : HookState {
  ScaledTicks clock;
};
struct CounterHook : HookState {
  ScaledCounter clock;
};

TickHook& tickHook() {
  static TickHook* hook = new TickHook;  // never freed: used until the process ends
  return *hook;
}
TickHook& timeHook() {
  static TickHook* hook = new TickHook;
  return *hook;
}
CounterHook& counterHook() {
  static CounterHook* hook = new CounterHook;
  return *hook;
}

class Locked {
 public:
  explicit Locked(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
  ~Locked() { LeaveCriticalSection(&lock_); }

 private:
  CRITICAL_SECTION& lock_;
};

PVOID* slot(DWORD(WINAPI** pointer)()) { return reinterpret_cast<PVOID*>(pointer); }
PVOID* slot(BOOL(WINAPI** pointer)(LARGE_INTEGER*)) { return reinterpret_cast<PVOID*>(pointer); }

// Whether this thread is inside a hook. A real clock may be built on another hooked one
// (Wine's timeGetTime reads QueryPerformanceCounter): inside a hook the others give the
// real time and leave their state alone, so that no reading is scaled twice.
DWORD insideSlot() {
  static const DWORD slot = TlsAlloc();
  return slot;
}

class HookScope {
 public:
  // TlsGetValue clears the thread's last error; a clock read must not change it.
  HookScope() {
    const DWORD error = GetLastError();
    nested_ = TlsGetValue(insideSlot()) != nullptr;
    if (!nested_) TlsSetValue(insideSlot(), reinterpret_cast<LPVOID>(1));
    SetLastError(error);
  }
  ~HookScope() {
    if (!nested_) TlsSetValue(insideSlot(), nullptr);
  }
  bool nested() const { return nested_; }

 private:
  bool nested_;
};

// Built before any hook can run (the renderer thread attaches them).
const bool hooksReady = (tickHook(), timeHook(), counterHook(), insideSlot(), true);

// A millisecond clock through its hook; `real` is the trampoline of that clock.
DWORD scaledTicks(TickHook& hook, DWORD(WINAPI* real)()) {
  HookScope scope;
  if (scope.nested()) return real();
  Locked held(hook.lock);
  return hook.clock.next(real(), timeScale);
}

}  // namespace

DWORD WINAPI scaledGetTickCount() { return scaledTicks(tickHook(), realGetTickCount); }

DWORD WINAPI scaledTimeGetTime() { return scaledTicks(timeHook(), realTimeGetTime); }

BOOL WINAPI scaledQueryPerformanceCounter(LARGE_INTEGER* counter) {
  HookScope scope;
  if (!counter || scope.nested()) return realQueryPerformanceCounter(counter);
  CounterHook& hook = counterHook();
  Locked held(hook.lock);
  const BOOL ok = realQueryPerformanceCounter(counter);
  // A failed reading leaves the clock as it was.
  if (ok) counter->QuadPart = hook.clock.next(counter->QuadPart, timeScale);
  return ok;
}

bool enableTimeScaling(bool on) {
  (void)hooksReady;
  if (on == timeHooksInstalled) return false;
  if (on) {
    // The code behind the import, so that callers through any path are caught.
    realGetTickCount =
        reinterpret_cast<DWORD(WINAPI*)()>(DetourCodeFromPointer(reinterpret_cast<PVOID>(realGetTickCount), nullptr));
  }
  const struct {
    PVOID* real;
    PVOID detour;
  } hooks[] = {
      {slot(&realGetTickCount), reinterpret_cast<PVOID>(scaledGetTickCount)},
      {slot(&realQueryPerformanceCounter), reinterpret_cast<PVOID>(scaledQueryPerformanceCounter)},
      {slot(&realTimeGetTime), reinterpret_cast<PVOID>(scaledTimeGetTime)},
  };
  DetourTransactionBegin();
  DetourUpdateThread(GetCurrentThread());
  for (const auto& hook : hooks) on ? DetourAttach(hook.real, hook.detour) : DetourDetach(hook.real, hook.detour);
  const LONG error = DetourTransactionCommit();
  // Not retried: a failed attach still counts as installed, later factors only rescale.
  timeHooksInstalled = on;
  return error == NO_ERROR;
}

namespace {

// Whether the process is ending (the loader is unloading every module at exit).
bool processEnding() {
  using Query = BOOLEAN(WINAPI*)();
  const auto query =
      reinterpret_cast<Query>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlDllShutdownInProgress"));
  return query && query();
}

// The hooks lead into this module. When it is unloaded while the process goes on (a host
// that frees the library after a speed change in single-process mode), the clocks get
// their own code back; at process exit nothing is left to call them.
struct DetachAtUnload {
  ~DetachAtUnload() {
    if (timeHooksInstalled && !processEnding()) enableTimeScaling(false);
  }
} detachAtUnload;

}  // namespace

void applyRenderSpeed(double factor) {
  if (!std::isfinite(factor) || factor < 0.0) return;
  if (std::fabs(factor - 1.0) >= kNearOne) {
    enableTimeScaling(true);
    timeScaleChanged = true;
    // Past the float range the conversion is undefined: the largest float stands in.
    timeScale = static_cast<float>(std::min<double>(factor, std::numeric_limits<float>::max()));
  } else if (timeScaleChanged) {
    enableTimeScaling(true);
    timeScale = kAfterChangeScale;
  } else {
    enableTimeScaling(false);
  }
}
