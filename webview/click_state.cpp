#include "webview/click_state.h"

#include <cstdlib>

ClickState clickState;
bool mouseTracking = false;
bool mouseDownOnView = false;

namespace {

UINT doubleClickTime = 0;
bool doubleClickTimeRead = false;

}  // namespace

void readDoubleClickTimeOnce() {
  if (doubleClickTimeRead) return;
  doubleClickTime = GetDoubleClickTime();
  doubleClickTimeRead = true;
}

bool isNewClickSeries(int x, int y, LONG now) {
  if (std::abs(clickState.x - x) > GetSystemMetrics(SM_CXDOUBLECLK) / 2) return true;
  if (std::abs(clickState.y - y) > GetSystemMetrics(SM_CYDOUBLECLK) / 2) return true;
  // Message times wrap: the difference is taken as unsigned.
  return static_cast<DWORD>(now) - static_cast<DWORD>(clickState.time) > doubleClickTime;
}

int countPress(int button, int x, int y, LONG now) {
  int count;
  if (!isNewClickSeries(x, y, now) && button == clickState.button) {
    count = clickState.count + 1;
    // The second press of a left double click came as WM_LBUTTONDBLCLK, which left the
    // count at 1: the press after it is the third.
    if (count == 2) count = 3;
  } else {
    count = 1;
    clickState.x = x;
    clickState.y = y;
  }
  clickState.count = count;
  clickState.time = now;
  clickState.button = button;
  return count;
}

void endClickSeriesIfLeft(int x, int y, LONG now) {
  if (!isNewClickSeries(x, y, now)) return;
  const int button = clickState.button;
  clickState = ClickState();
  clickState.button = button;
}
