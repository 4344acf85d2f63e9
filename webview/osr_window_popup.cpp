// Mouse points over a popup widget: the popup may be drawn moved into the view
// (popupRect) from where the engine has it (reportedPopupRect). UI thread.
#include "webview/osr_window.h"

bool OSRWindow::isOverPopup(int x, int y) {
  const CefRect& placed = renderer_.popupRect;
  return placed.x <= x && x < placed.x + placed.width && placed.y <= y && y < placed.y + placed.height;
}

void OSRWindow::applyPopupOffset(int& x, int& y) {
  if (!isOverPopup(x, y)) return;
  x += renderer_.reportedPopupRect.x - renderer_.popupRect.x;
  y += renderer_.reportedPopupRect.y - renderer_.popupRect.y;
}
