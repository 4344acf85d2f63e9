#pragma once
// The median of a benchmark's samples: a burst of load on the machine moves it less
// than it moves the mean or the best.
#include <algorithm>
#include <vector>

inline double median(std::vector<double> samples) {
  if (samples.empty()) return -1;
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}
