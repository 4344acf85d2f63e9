// Scaled clocks: the arithmetic of one clock, then the render-speed rule in this process
// with the three real clocks hooked.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "detours.h"
#include "handlers/scaled_clock.h"
#include "handlers/time_scaling.h"

namespace {

TEST(ScaledClock, StepsAreScaledOneByOne) {
  struct Case {
    const char* what;
    float scale;
    std::vector<uint32_t> real;
    std::vector<uint32_t> seen;
  };
  const Case cases[] = {
      {"first reading unchanged, then twice as fast", 2.0f, {5000, 6000, 6001}, {5000, 7000, 7002}},
      {"half speed, 1 ms apart: each step rounds up to 1", 0.5f, {100, 101, 102, 103}, {100, 101, 102, 103}},
      {"half speed, 3 ms apart: 2 ms each", 0.5f, {100, 103, 106}, {100, 102, 104}},
      {"a wrap of the real counter is a small step", 1.0f, {0xFFFFFF00u, 0x00000100u}, {0xFFFFFF00u, 0x00000100u}},
      {"a wrap scaled", 3.0f, {0xFFFFFF00u, 0x00000100u}, {0xFFFFFF00u, 0xFFFFFF00u + 1536u}},
      {"factor 0 stops the clock", 0.0f, {10, 500, 9000}, {10, 10, 10}},
      {"a real reading of 0 later on is no new start", 2.0f, {0xFFFFFFF0u, 0, 16}, {0xFFFFFFF0u, 16, 48}},
  };
  for (const Case& c : cases) {
    ScaledTicks clock;
    for (size_t i = 0; i < c.real.size(); ++i)
      EXPECT_EQ(c.seen[i], clock.next(c.real[i], c.scale)) << c.what << " #" << i;
  }
}

TEST(ScaledClock, HugeFactorsSaturateTheStep) {
  const float inf = std::numeric_limits<float>::infinity();
  const uint32_t longestStep = 0x7FFFFFFFu;  // any longer reads as a step back
  EXPECT_EQ(longestStep, scaleDelta(0xFFFFFFFFu, 1e30f));
  EXPECT_EQ(longestStep, scaleDelta(1u, inf));
  EXPECT_EQ(0u, scaleDelta(0u, inf));  // 0 times infinity
  EXPECT_EQ(std::numeric_limits<int64_t>::max(), scaleDelta(int64_t(std::numeric_limits<int64_t>::max()), 4.0f));
  EXPECT_EQ(2000, scaleDelta(int64_t(1000), 2.0f));
  // Single precision: 24 significant bits of the step survive.
  EXPECT_EQ(16777216, scaleDelta(int64_t(16777217), 1.0f));
  ScaledCounter counter;
  EXPECT_EQ(1000000, counter.next(1000000, 2.5f));
  EXPECT_EQ(1000000 + 2500, counter.next(1001000, 2.5f));
}

// A step of 2^32 ms or more used to wrap the count round to just before where it was
// (factor 1e6 over 5000 ms: from 1000 to 999); a 64-bit counter near its end wrapped to
// a negative value.
TEST(ScaledClock, AHugeStepNeverTakesAClockBack) {
  ScaledTicks ticks;
  ASSERT_EQ(1000u, ticks.next(1000, 1e6f));
  uint32_t last = 1000;
  for (uint32_t real : {6000u, 11000u, 11001u, 20000u}) {
    const uint32_t seen = ticks.next(real, 1e6f);
    EXPECT_GT(static_cast<int32_t>(seen - last), 0) << real;
    last = seen;
  }
  ScaledCounter counter;
  const int64_t nearEnd = std::numeric_limits<int64_t>::max() - 1000;
  ASSERT_EQ(nearEnd, counter.next(nearEnd, 1e6f));
  EXPECT_EQ(std::numeric_limits<int64_t>::max(), counter.next(nearEnd + 1, 1e6f));
  EXPECT_EQ(std::numeric_limits<int64_t>::max(), counter.next(nearEnd + 2, 1e6f));
}

std::vector<uint8_t> entryBytes(PVOID function) {
  auto* code = static_cast<uint8_t*>(DetourCodeFromPointer(function, nullptr));
  return {code - 5, code + 8};
}

int64_t counterMs() {
  LARGE_INTEGER c, f;
  QueryPerformanceCounter(&c);
  QueryPerformanceFrequency(&f);
  return c.QuadPart * 1000 / f.QuadPart;
}

// The untouched clock: the system time (not hooked) in ms.
int64_t systemMs() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) / 10000);
}

// Scaled intervals of the three clocks over one sleep, with the real interval read
// before and after each end: `inner` lies inside the scaled readings and `outer` around
// them, however long the thread was switched out between two readings.
struct Elapsed {
  int64_t inner, outer, tick, time, counter;
};

Elapsed measure(DWORD sleepMs) {
  const int64_t r0 = systemMs();
  const DWORD t0 = GetTickCount(), m0 = timeGetTime();
  const int64_t c0 = counterMs();
  const int64_t r1 = systemMs();
  Sleep(sleepMs);
  const int64_t r2 = systemMs();
  const DWORD t1 = GetTickCount(), m1 = timeGetTime();
  const int64_t c1 = counterMs();
  const int64_t r3 = systemMs();
  return {r2 - r1, r3 - r0, static_cast<int64_t>(t1 - t0), static_cast<int64_t>(m1 - m0), c1 - c0};
}

void expectScaled(const Elapsed& e, double factor, const char* what) {
  // Each clock is scaled from a base of its own and moves in steps of the real clock's
  // (up to 16 ms here) times the factor.
  const double slack = 16 * factor + 20;
  const double low = e.inner * factor - slack, high = e.outer * factor + slack;
  const struct {
    const char* clock;
    int64_t elapsed;
  } clocks[] = {{"GetTickCount", e.tick}, {"timeGetTime", e.time}, {"QueryPerformanceCounter", e.counter}};
  for (const auto& c : clocks) {
    EXPECT_GE(c.elapsed, low) << what << ": " << c.clock << " over " << e.inner << " to " << e.outer << " real ms";
    EXPECT_LE(c.elapsed, high) << what << ": " << c.clock << " over " << e.inner << " to " << e.outer << " real ms";
  }
}

// One story: the rule keeps process-wide state that is never reset.
TEST(RenderSpeed, FactorRuleInThisProcess) {
  const std::vector<uint8_t> tickBefore = entryBytes(reinterpret_cast<PVOID>(&GetTickCount));
  const std::vector<uint8_t> timeBefore = entryBytes(reinterpret_cast<PVOID>(&timeGetTime));

  // Near 1 before any other factor, and factors that are no finite number of 0 or more:
  // nothing is attached and the scale stays.
  for (double f : {0.995, 1.0, 1.009, -2.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    applyRenderSpeed(f);
    EXPECT_FALSE(timeHooksInstalled) << f;
    EXPECT_FALSE(timeScaleChanged) << f;
    EXPECT_EQ(1.0f, timeScale) << f;
  }
  EXPECT_EQ(tickBefore, entryBytes(reinterpret_cast<PVOID>(&GetTickCount)));

  applyRenderSpeed(2.0);
  ASSERT_TRUE(timeHooksInstalled);
  EXPECT_TRUE(timeScaleChanged);
  EXPECT_EQ(2.0f, timeScale);
  EXPECT_NE(tickBefore, entryBytes(reinterpret_cast<PVOID>(&GetTickCount)));
  EXPECT_NE(timeBefore, entryBytes(reinterpret_cast<PVOID>(&timeGetTime)));
  expectScaled(measure(300), 2.0, "factor 2");

  // The scaled clocks never go backwards, on any thread, while the factor changes.
  std::atomic<bool> stop{false};
  std::atomic<int> backwards{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      DWORD lastTick = GetTickCount(), lastTime = timeGetTime();
      int64_t lastCounter = counterMs();
      while (!stop) {
        const DWORD tick = GetTickCount(), time = timeGetTime();
        const int64_t counter = counterMs();
        if (static_cast<int32_t>(tick - lastTick) < 0 || static_cast<int32_t>(time - lastTime) < 0 ||
            counter < lastCounter)
          ++backwards;
        lastTick = tick, lastTime = time, lastCounter = counter;
      }
    });
  }
  for (double f : {0.5, 3.0, 0.0, 7.5, 2.0}) {
    applyRenderSpeed(f);
    Sleep(40);
  }
  stop = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(0, backwards.load());

  applyRenderSpeed(0.0);
  const Elapsed stopped = measure(100);
  EXPECT_EQ(0, stopped.tick);
  EXPECT_EQ(0, stopped.time);
  EXPECT_EQ(0, stopped.counter);

  // A non-finite or negative factor leaves the latest one in force.
  applyRenderSpeed(0.5);
  applyRenderSpeed(-1.0);
  applyRenderSpeed(std::nan(""));
  EXPECT_EQ(0.5f, timeScale);

  // Near 1 after a change: the hooks stay, time runs at 1.001.
  applyRenderSpeed(1.0);
  EXPECT_TRUE(timeHooksInstalled);
  EXPECT_FLOAT_EQ(1.001f, timeScale);
  expectScaled(measure(200), 1.001, "factor 1 after a change");

  // A factor past the float range is kept as the largest float, and the clocks it
  // drives still only go forward.
  applyRenderSpeed(1e40);
  EXPECT_EQ(std::numeric_limits<float>::max(), timeScale);
  const DWORD tick = GetTickCount(), time = timeGetTime();
  Sleep(20);
  EXPECT_GT(static_cast<int32_t>(GetTickCount() - tick), 0);
  EXPECT_GT(static_cast<int32_t>(timeGetTime() - time), 0);
}

}  // namespace
