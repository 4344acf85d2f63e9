// The view window's procedure: turns the window's messages into the engine's input,
// focus, size and paint calls on the view's browser. UI thread (the thread that made the
// window).
#include "webview/click_state.h"
#include "webview/input_modifiers.h"
#include "webview/view_message.h"
#include "webview/web_view_factory.h"

namespace {

cef_key_event_type_t keyEventType(UINT message) {
  switch (message) {
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return KEYEVENT_KEYUP;
    case WM_CHAR:
    case WM_SYSCHAR:
      return KEYEVENT_CHAR;
    default:
      return KEYEVENT_RAWKEYDOWN;
  }
}

bool isSystemKeyMessage(UINT message) {
  return message == WM_SYSKEYDOWN || message == WM_SYSKEYUP || message == WM_SYSCHAR;
}

void sendKey(const ViewMessage& m) {
  if (!m.host) return;
  CefKeyEvent event;
  event.type = keyEventType(m.message);
  event.windows_key_code = static_cast<int>(m.wParam);
  event.native_key_code = static_cast<int>(m.lParam);
  event.is_system_key = isSystemKeyMessage(m.message) ? 1 : 0;
  event.modifiers = event.type == KEYEVENT_CHAR ? characterModifiers() : keyboardModifiers(m.wParam, m.lParam);
  m.host->SendKeyEvent(event);
}

void changeFocus(const ViewMessage& m, bool focused) {
  if (!m.host) return;
  m.view->tip().destroy();
  m.host->SendFocusEvent(focused);
}

void paint(const ViewMessage& m) {
  PAINTSTRUCT ps;
  BeginPaint(m.window, &ps);
  EndPaint(m.window, &ps);  // the page paints the window (OnPaint), not this
  if (m.host) m.host->Invalidate(PET_VIEW);
}

ViewMessage viewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ViewMessage m{window, nullptr, nullptr, message, wParam, lParam};
  m.view = reinterpret_cast<OSRWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (m.view) {
    CefRefPtr<CefBrowser> browser = m.view->browserProvider()->getBrowser();
    if (browser) m.host = browser->GetHost();
  }
  return m;
}

}  // namespace

LRESULT CALLBACK osrWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  readDoubleClickTimeOnce();
  const ViewMessage m = viewMessage(window, message, wParam, lParam);
  if (handleMouseMessage(m)) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      PostMessageW(window, WM_SETFOCUS, 0, 0);
      break;
    case WM_DESTROY:
      if (m.view) m.view->onDestroyed();
      return 0;
    case WM_SIZE:
      if (m.host) m.host->WasResized();
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      changeFocus(m, message == WM_SETFOCUS);
      break;
    case WM_PAINT:
      paint(m);
      return 0;
    case WM_CLOSE:
      closeViewFromWindow(m);
      // A request served inside the page call may have destroyed the window already.
      if (!IsWindow(window)) return 0;
      break;
    case WM_ERASEBKGND:
      return 0;  // nothing to erase: every pixel comes from the page
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      if (m.host) m.host->SendCaptureLostEvent();
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      sendKey(m);
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
