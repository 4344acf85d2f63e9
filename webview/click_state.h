#pragma once
// Click counting shared by every view window: a press in one view and the next press in
// another at the same client point within the double-click time continue one series.
// UI thread only (the window procedure), no lock.
#include <windows.h>

struct ClickState {
  int button = 0;  // engine mouse button of the last counted press
  int count = 0;   // click count of the last counted press
  LONG time = 0;   // message time of the last counted press
  int x = 0;       // client point of the first press of the series
  int y = 0;
};

extern ClickState clickState;
// A leave notice has been asked for the window under the mouse.
extern bool mouseTracking;
// The last press sent to a browser was not on the placed popup.
extern bool mouseDownOnView;

// Reads the system double-click time on the first call; later changes are not seen.
void readDoubleClickTimeOnce();
// Whether a mouse message at (x, y) at message time `now` begins a new click series:
// too far from the series origin, or too late after its last press.
bool isNewClickSeries(int x, int y, LONG now);
// The count of a press of `button` (new series: 1), recorded as the series' last press.
int countPress(int button, int x, int y, LONG now);
// A move or leave outside the series ends it.
void endClickSeriesIfLeft(int x, int y, LONG now);
