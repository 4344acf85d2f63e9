#include "handlers/scaled_clock.h"

#include <limits>

namespace {

// The product in single precision, as the factor itself is kept. Stored through a
// volatile so that x87 code does not keep it at a wider precision.
double singlePrecisionProduct(double delta, float scale) {
  volatile float d = static_cast<float>(delta);
  volatile float product = d * scale;
  return static_cast<double>(product) + 0.5;
}

}  // namespace

uint32_t scaleTickDelta(uint32_t delta, float scale) {
  const double scaled = singlePrecisionProduct(static_cast<double>(delta), scale);
  if (!(scaled > 0.0)) return 0;  // also a factor that is not a number
  if (scaled >= 4294967296.0) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(scaled);
}

int64_t scaleCounterDelta(int64_t delta, float scale) {
  const double scaled = singlePrecisionProduct(static_cast<double>(delta), scale);
  if (scaled != scaled) return 0;
  if (scaled >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (scaled <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(scaled);  // toward zero
}

uint32_t ScaledTicks::next(uint32_t real, float scale) {
  if (!started_) {
    started_ = true;
    lastReal_ = lastResult_ = real;
    return real;
  }
  // Unsigned difference: a wrap of the real counter is the small true step.
  lastResult_ += scaleTickDelta(real - lastReal_, scale);
  lastReal_ = real;
  return lastResult_;
}

int64_t ScaledCounter::next(int64_t real, float scale) {
  if (!started_) {
    started_ = true;
    lastReal_ = lastResult_ = real;
    return real;
  }
  const int64_t delta = static_cast<int64_t>(static_cast<uint64_t>(real) - static_cast<uint64_t>(lastReal_));
  lastResult_ = static_cast<int64_t>(static_cast<uint64_t>(lastResult_) +
                                     static_cast<uint64_t>(scaleCounterDelta(delta, scale)));
  lastReal_ = real;
  return lastResult_;
}
