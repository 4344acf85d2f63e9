// Four threads read the clocks while the hooks come and go: nobody crashes and nobody's
// clock runs backwards.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "detours.h"

namespace {

constexpr int kReaders = 4;

PVOID gRealTick = nullptr;
PVOID gRealPerf = nullptr;
PVOID gRealTime = nullptr;
std::atomic<float> gScale{1.0f};
std::atomic<long> gHookCalls{0};

// A monotone scaled clock: starts at the real value of its first call, then advances by
// scaled real steps. Its state outlives attach and detach. The real clock is read under
// the lock, so that the real values it sees are in order.
template <typename T>
class ScaledClock {
 public:
  template <typename ReadReal>
  T next(ReadReal readReal) {
    std::lock_guard<std::mutex> lock(mutex_);
    const T real = readReal();
    if (!started_) {
      started_ = true;
      lastReal_ = lastResult_ = real;
      return real;
    }
    const T delta = real - lastReal_;
    lastReal_ = real;
    lastResult_ += static_cast<T>(static_cast<double>(static_cast<float>(delta) * gScale.load()) + 0.5);
    return lastResult_;
  }

 private:
  std::mutex mutex_;
  bool started_ = false;
  T lastReal_ = 0;
  T lastResult_ = 0;
};

ScaledClock<DWORD> gTickClock, gTimeClock;
ScaledClock<LONGLONG> gPerfClock;

// The pointer may be swapped by a commit while a detour runs: read it once.
template <typename F>
F current(PVOID& real) {
  return reinterpret_cast<F>(*static_cast<PVOID volatile*>(&real));
}

DWORD WINAPI scaledTick() {
  ++gHookCalls;
  return gTickClock.next([] { return current<DWORD(WINAPI*)()>(gRealTick)(); });
}
DWORD WINAPI scaledTime() {
  ++gHookCalls;
  return gTimeClock.next([] { return current<DWORD(WINAPI*)()>(gRealTime)(); });
}
BOOL WINAPI scaledPerf(LARGE_INTEGER* counter) {
  ++gHookCalls;
  BOOL ok = FALSE;
  counter->QuadPart = gPerfClock.next([&] {
    ok = current<BOOL(WINAPI*)(LARGE_INTEGER*)>(gRealPerf)(counter);
    return counter->QuadPart;
  });
  return ok;
}

// Passes the real value through: monotone also across attach and detach.
DWORD WINAPI countedTick() {
  ++gHookCalls;
  return current<DWORD(WINAPI*)()>(gRealTick)();
}
DWORD WINAPI countedTime() {
  ++gHookCalls;
  return current<DWORD(WINAPI*)()>(gRealTime)();
}
BOOL WINAPI countedPerf(LARGE_INTEGER* counter) {
  ++gHookCalls;
  return current<BOOL(WINAPI*)(LARGE_INTEGER*)>(gRealPerf)(counter);
}

struct Detours {
  PVOID tick, perf, time;
};
const Detours kScaled = {reinterpret_cast<PVOID>(scaledTick), reinterpret_cast<PVOID>(scaledPerf),
                         reinterpret_cast<PVOID>(scaledTime)};
const Detours kCounted = {reinterpret_cast<PVOID>(countedTick), reinterpret_cast<PVOID>(countedPerf),
                          reinterpret_cast<PVOID>(countedTime)};

// Readers of the three clocks, each checking that its own readings never decrease.
class Readers {
 public:
  Readers() {
    for (int i = 0; i < kReaders; ++i) threads_.emplace_back([this, i] { run(i); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started_.load() < kReaders) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "readers did not start";
        break;
      }
      Sleep(1);
    }
  }
  void stop() {
    stop_ = true;
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }
  ~Readers() {
    stop();
    for (HANDLE h : handles_) CloseHandle(h);
  }
  // Handles of the reader threads, valid for the life of this object.
  std::vector<HANDLE> handles() {
    std::lock_guard<std::mutex> lock(mutex_);
    return handles_;
  }
  long backwards() const { return backwards_.load(); }
  long reads() const { return reads_.load(); }

 private:
  void run(int) {
    HANDLE self = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      handles_.push_back(self);
    }
    ++started_;
    DWORD lastTick = GetTickCount(), lastTime = timeGetTime();
    LARGE_INTEGER lastPerf;
    QueryPerformanceCounter(&lastPerf);
    while (!stop_) {
      const DWORD tick = GetTickCount();
      const DWORD time = timeGetTime();
      LARGE_INTEGER perf;
      QueryPerformanceCounter(&perf);
      if (tick < lastTick || time < lastTime || perf.QuadPart < lastPerf.QuadPart) ++backwards_;
      lastTick = tick;
      lastTime = time;
      lastPerf = perf;
      ++reads_;
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::vector<HANDLE> handles_;
  std::atomic<int> started_{0};
  std::atomic<bool> stop_{false};
  std::atomic<long> backwards_{0};
  std::atomic<long> reads_{0};
};

// One transaction for the three clocks, holding the readers still, as the render-speed
// code does with its own thread.
LONG changeHooks(bool attach, const Detours& d, const std::vector<HANDLE>& readers) {
  if (LONG e = DetourTransactionBegin()) return e;
  DetourUpdateThread(GetCurrentThread());
  for (HANDLE h : readers) DetourUpdateThread(h);
  auto op = attach ? DetourAttach : DetourDetach;
  if (attach) gRealTick = DetourCodeFromPointer(gRealTick, nullptr);
  op(&gRealTick, d.tick);
  op(&gRealPerf, d.perf);
  op(&gRealTime, d.time);
  return DetourTransactionCommit();
}

void resetPointers() {
  gRealTick = reinterpret_cast<PVOID>(&GetTickCount);
  gRealPerf = reinterpret_cast<PVOID>(&QueryPerformanceCounter);
  gRealTime = reinterpret_cast<PVOID>(&timeGetTime);
}

TEST(ClockThreads, ScaledClocksStayMonotoneWhileAttached) {
  resetPointers();
  gHookCalls = 0;
  Readers readers;
  Sleep(20);
  ASSERT_EQ(changeHooks(true, kScaled, readers.handles()), NO_ERROR);

  // Time runs faster, slower, then faster again; every reader's clocks only go forward.
  LARGE_INTEGER realStart, scaledStart, realEnd, scaledEnd;
  for (float scale : {2.0f, 0.5f, 3.0f}) {
    gScale = scale;
    Sleep(60);
  }
  // The real interval lies inside the scaled one, however the threads are scheduled.
  QueryPerformanceCounter(&scaledStart);
  reinterpret_cast<BOOL(WINAPI*)(LARGE_INTEGER*)>(gRealPerf)(&realStart);
  Sleep(100);
  reinterpret_cast<BOOL(WINAPI*)(LARGE_INTEGER*)>(gRealPerf)(&realEnd);
  QueryPerformanceCounter(&scaledEnd);
  readers.stop();

  EXPECT_EQ(readers.backwards(), 0);
  EXPECT_GT(readers.reads(), 100);
  EXPECT_GT(gHookCalls.load(), 100);
  const double real = double(realEnd.QuadPart - realStart.QuadPart);
  const double scaled = double(scaledEnd.QuadPart - scaledStart.QuadPart);
  EXPECT_GT(scaled, 2.0 * real) << "scale 3 should show";

  gScale = 1.0f;
  ASSERT_EQ(changeHooks(false, kScaled, {}), NO_ERROR);
}

TEST(ClockThreads, AttachAndDetachUnderLoad) {
  resetPointers();
  gHookCalls = 0;
  Readers readers;
  const std::vector<HANDLE> handles = readers.handles();
  for (int cycle = 0; cycle < 30; ++cycle) {
    // Every other cycle names no reader, as a caller that names only itself does.
    const std::vector<HANDLE> named = cycle % 2 ? handles : std::vector<HANDLE>();
    ASSERT_EQ(changeHooks(true, kCounted, named), NO_ERROR) << cycle;
    Sleep(3);
    ASSERT_EQ(changeHooks(false, kCounted, named), NO_ERROR) << cycle;
    EXPECT_EQ(gRealTick, reinterpret_cast<PVOID>(&GetTickCount));
    Sleep(1);
  }
  readers.stop();
  EXPECT_EQ(readers.backwards(), 0);
  EXPECT_GT(gHookCalls.load(), 0);
  EXPECT_GT(readers.reads(), 100);
}

}  // namespace
