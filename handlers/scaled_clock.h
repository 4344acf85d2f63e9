#pragma once
// The arithmetic of one scaled clock: from its first reading it advances by the real
// time elapsed since the previous reading times the factor, each step rounded on its own
// and passed through single precision. No lock: the owner serialises the readings.
// Portable (no Windows header).
#include <cstdint>
#include <type_traits>

// A step of elapsed real time scaled by the factor, rounded half up (toward zero for a
// negative step), saturated to the type's range: a huge factor gives the largest step,
// never an undefined conversion.
uint32_t scaleDelta(uint32_t delta, float scale);
int64_t scaleDelta(int64_t delta, float scale);

// Count: uint32_t for GetTickCount and timeGetTime (millisecond counts that wrap),
// int64_t for QueryPerformanceCounter.
template <typename Count>
class ScaledClock {
 public:
  // The scaled reading for a real one; the first reading is given unchanged.
  Count next(Count real, float scale) {
    using Bits = std::make_unsigned_t<Count>;  // wrapping arithmetic for both kinds
    if (!started_) {
      started_ = true;
      lastReal_ = lastResult_ = real;
      return real;
    }
    // A wrap of a 32-bit counter is the small true step.
    const Count delta = static_cast<Count>(static_cast<Bits>(real) - static_cast<Bits>(lastReal_));
    lastResult_ = static_cast<Count>(static_cast<Bits>(lastResult_) + static_cast<Bits>(scaleDelta(delta, scale)));
    lastReal_ = real;
    return lastResult_;
  }

 private:
  bool started_ = false;
  Count lastReal_ = 0;
  Count lastResult_ = 0;
};

using ScaledTicks = ScaledClock<uint32_t>;
using ScaledCounter = ScaledClock<int64_t>;
