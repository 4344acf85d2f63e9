#pragma once
// The arithmetic of one scaled clock: from its first reading it advances by the real
// time elapsed since the previous reading times the factor, each step rounded on its own
// and passed through single precision. No lock: the owner serialises the readings.
// Portable (no Windows header).
#include <cstdint>
#include <limits>
#include <type_traits>

// A step of elapsed real time scaled by the factor, rounded half up (toward zero for a
// negative step), saturated: a huge factor gives the largest step, never an undefined
// conversion. A millisecond step stays below 2^31, so that a reader comparing two
// readings of the wrapping count by their difference always sees time go forward.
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
    const Count step = scaleDelta(delta, scale);
    if (std::is_signed<Count>::value && step > 0 && lastResult_ > std::numeric_limits<Count>::max() - step) {
      lastResult_ = std::numeric_limits<Count>::max();  // a 64-bit counter stops at its end
    } else {
      lastResult_ = static_cast<Count>(static_cast<Bits>(lastResult_) + static_cast<Bits>(step));
    }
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
