// Mouse messages of a view window: click counting, capture, leave tracking, the popup
// offset and the wheel. UI thread.
#include "webview/click_state.h"
#include "webview/input_modifiers.h"
#include "webview/view_message.h"

namespace {

const char kShiftPressLine[] = "-----[ shift";

struct Point {
  int x, y;
};

// The point of a mouse message: the low and high 16 bits of lParam, each signed.
Point messagePoint(LPARAM lParam) { return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

CefMouseEvent mouseEvent(const ViewMessage& m, Point p, bool withPopupOffset) {
  if (withPopupOffset) m.view->applyPopupOffset(p.x, p.y);
  CefMouseEvent event;
  event.x = p.x;
  event.y = p.y;
  event.modifiers = mouseModifiers(m.wParam);
  return event;
}

cef_mouse_button_type_t buttonOf(UINT message) {
  switch (message) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return MBT_RIGHT;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return MBT_MIDDLE;
    default:
      return MBT_LEFT;
  }
}

void press(const ViewMessage& m) {
  SetCapture(m.window);
  SetFocus(m.window);
  // Shift presses are kept from the page (the release still goes).
  if (m.wParam & MK_SHIFT) {
    OutputDebugStringA(kShiftPressLine);
    return;
  }
  const Point p = messagePoint(m.lParam);
  const cef_mouse_button_type_t button = buttonOf(m.message);
  const int count = countPress(button, p.x, p.y, GetMessageTime());
  if (!m.host) return;
  mouseDownOnView = !m.view->isOverPopup(p.x, p.y);
  m.host->SendMouseClickEvent(mouseEvent(m, p, true), button, false, count);
}

// The second press of a quick left double click.
void doubleClick(const ViewMessage& m) {
  if (clickState.count != 1 || !m.host) return;
  m.host->SendMouseClickEvent(mouseEvent(m, messagePoint(m.lParam), true), MBT_LEFT, false, 2);
}

void release(const ViewMessage& m) {
  if (GetCapture() == m.window) ReleaseCapture();
  if (!m.host) return;
  const Point p = messagePoint(m.lParam);
  const ClientOSRenderer& popup = m.view->popupRects();
  // A release on a popup that was moved into the view, after a press elsewhere, would
  // land where the engine has the popup: dropped.
  if (mouseDownOnView && m.view->isOverPopup(p.x, p.y) &&
      (popup.reportedPopupRect.x != popup.popupRect.x || popup.reportedPopupRect.y != popup.popupRect.y))
    return;
  m.host->SendMouseClickEvent(mouseEvent(m, p, true), buttonOf(m.message), true, clickState.count);
}

// Whether the system still watches this window for the mouse leaving it. The flag alone
// can outlive the watch (another request of this thread, such as the tooltip control's,
// takes its place; a view destroyed under the mouse hears no leave), and then no view
// would hear of the mouse leaving again.
bool leaveWatched(HWND window) {
  TRACKMOUSEEVENT query = {};
  query.cbSize = sizeof(query);
  query.dwFlags = TME_QUERY;
  return TrackMouseEvent(&query) && (query.dwFlags & TME_LEAVE) && query.hwndTrack == window;
}

void move(const ViewMessage& m) {
  const Point p = messagePoint(m.lParam);
  endClickSeriesIfLeft(p.x, p.y, GetMessageTime());
  if (!mouseTracking || !leaveWatched(m.window)) {
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m.window;
    TrackMouseEvent(&track);
    mouseTracking = true;
  }
  if (m.host) m.host->SendMouseMoveEvent(mouseEvent(m, p, true), false);
}

void leave(const ViewMessage& m) {
  const Point p = messagePoint(m.lParam);
  endClickSeriesIfLeft(p.x, p.y, GetMessageTime());
  mouseTracking = false;
  if (!m.host) return;
  POINT cursor = {};
  GetCursorPos(&cursor);
  ScreenToClient(m.window, &cursor);
  m.host->SendMouseMoveEvent(mouseEvent(m, {cursor.x, cursor.y}, false), true);
}

// The wheel point is on the screen; a wheel over another window is not this view's.
void wheel(const ViewMessage& m) {
  if (!m.host) return;
  const Point p = messagePoint(m.lParam);
  POINT screen = {p.x, p.y};
  if (WindowFromPoint(screen) != m.window) return;
  ScreenToClient(m.window, &screen);
  const CefMouseEvent event = mouseEvent(m, {screen.x, screen.y}, true);
  const int delta = GET_WHEEL_DELTA_WPARAM(m.wParam);
  if (GetKeyState(VK_SHIFT) & 0x8000)
    m.host->SendMouseWheelEvent(event, delta, 0);
  else
    m.host->SendMouseWheelEvent(event, 0, delta);
}

}  // namespace

bool handleMouseMessage(const ViewMessage& m) {
  switch (m.message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      press(m);
      return true;
    case WM_LBUTTONDBLCLK:
      doubleClick(m);
      return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      release(m);
      return true;
    case WM_MOUSEMOVE:
      move(m);
      return true;
    case WM_MOUSELEAVE:
      leave(m);
      return true;
    case WM_MOUSEWHEEL:
      wheel(m);
      return true;
  }
  return false;
}
