// The rectangle of a new view window: x + width and y + height for every int a host
// may pass, without overflow (the native build runs this under UBSan).
#include "webview/view_rect.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ViewRect, EdgesAreHeldToTheRangeOfInt) {
  struct Case {
    int x, y, width, height;
    ViewRect expected;
  };
  const Case cases[] = {
      {80, 80, 520, 360, {80, 80, 600, 440}},
      {-100, -50, 30, 20, {-100, -50, -70, -30}},
      {INT_MAX - 10, INT_MAX, 100, 1, {INT_MAX - 10, INT_MAX, INT_MAX, INT_MAX}},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
      {INT_MIN + 5, INT_MIN, -100, INT_MIN, {INT_MIN + 5, INT_MIN, INT_MIN, INT_MIN}},
      {INT_MIN, 0, INT_MAX, INT_MIN, {INT_MIN, 0, -1, INT_MIN}},
  };
  for (const Case& c : cases) {
    const ViewRect r = viewRect(c.x, c.y, c.width, c.height);
    EXPECT_EQ(c.expected.left, r.left) << c.x;
    EXPECT_EQ(c.expected.top, r.top) << c.y;
    EXPECT_EQ(c.expected.right, r.right) << c.x << "+" << c.width;
    EXPECT_EQ(c.expected.bottom, r.bottom) << c.y << "+" << c.height;
  }
}

}  // namespace
