#include "handlers/scaled_clock.h"

#include <limits>

namespace {

// The product in single precision, as the factor itself is kept, plus the half for
// rounding. Stored through a volatile so that x87 code does not keep it wider.
double singlePrecisionProduct(double delta, float scale) {
  volatile float d = static_cast<float>(delta);
  volatile float product = d * scale;
  return static_cast<double>(product) + 0.5;
}

}  // namespace

uint32_t scaleDelta(uint32_t delta, float scale) {
  const double scaled = singlePrecisionProduct(static_cast<double>(delta), scale);
  if (!(scaled > 0.0)) return 0;                   // also a factor that is not a number
  if (scaled >= 2147483647.0) return 2147483647u;  // (a whole wrap would read as a step back)
  return static_cast<uint32_t>(scaled);
}

int64_t scaleDelta(int64_t delta, float scale) {
  const double scaled = singlePrecisionProduct(static_cast<double>(delta), scale);
  if (scaled != scaled) return 0;
  if (scaled >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (scaled <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(scaled);  // toward zero
}
