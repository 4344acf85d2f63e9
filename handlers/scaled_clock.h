#pragma once
// The arithmetic of one scaled clock: from its first reading it advances by the real
// time elapsed since the previous reading times the factor, each step rounded on its own
// and passed through single precision. No lock: the owner serialises the readings.
// Portable (no Windows header).
#include <cstdint>

// A step of elapsed real time scaled by the factor, rounded half up, saturated to the
// type's range (a huge factor gives the largest step, never an undefined conversion).
uint32_t scaleTickDelta(uint32_t delta, float scale);
int64_t scaleCounterDelta(int64_t delta, float scale);

// GetTickCount and timeGetTime: 32-bit millisecond counts that wrap.
class ScaledTicks {
 public:
  // The scaled reading for a real one; the first reading is given unchanged.
  uint32_t next(uint32_t real, float scale);

 private:
  bool started_ = false;
  uint32_t lastReal_ = 0;
  uint32_t lastResult_ = 0;
};

// QueryPerformanceCounter: a signed 64-bit count.
class ScaledCounter {
 public:
  int64_t next(int64_t real, float scale);

 private:
  bool started_ = false;
  int64_t lastReal_ = 0;
  int64_t lastResult_ = 0;
};
