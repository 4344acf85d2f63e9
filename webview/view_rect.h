#pragma once
// The screen rectangle of a new view window from the host's position and size.
// Portable (no Windows header).
#include <cstdint>
#include <limits>

struct ViewRect {
  int left, top, right, bottom;
};

// right = x + width and bottom = y + height, held to the range of int: a host's extreme
// values give a window cut at the end of the coordinate range, never an overflow.
inline ViewRect viewRect(int x, int y, int width, int height) {
  const auto edge = [](int from, int length) {
    const int64_t end = static_cast<int64_t>(from) + length;
    if (end > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (end < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(end);
  };
  return {x, y, edge(x, width), edge(y, height)};
}
