// Plain rectangles and colours of the page model.
#pragma once

#include <cstdint>

namespace yrq {
namespace page {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// Straight (not premultiplied) colour with alpha 0..255.
struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool IsTransparent() const { return a == 0; }
};

}  // namespace page
}  // namespace yrq
