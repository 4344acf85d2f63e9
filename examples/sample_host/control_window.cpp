// Main thread. The frame owns two children: the host window that Tessark's web control
// fills (CreateWebControl subclasses it and keeps the browser at its size) and a bar
// with a button and a status line.
#include "control_window.h"

#include "page_calls.h"
#include "sample_state.h"
#include "tessark.h"

namespace sample {
namespace {

const wchar_t kFrameClass[] = L"TessarkSampleControlFrame";
const wchar_t kHostClass[] = L"TessarkSampleControlHost";
const int kFrameX = 720, kFrameY = 60, kFrameW = 480, kFrameH = 420;
// The bar's height comes off the bottom of the client area in layout; the web control gets
// whatever is left above it.
const int kBarH = 44;
const int kCallButtonId = 101;

// Null until openControlWindow creates them. setControlStatus relies on that to drop texts that
// arrive before the window exists.
HWND button = nullptr, status = nullptr;

// Places the three children from the frame's current client size. With a client area of 460 x 380,
// the host gets 460 x 336, the button sits at y 344 with height 28, and the status line starts at
// x 166 and is 286 wide, which leaves 8 pixels at the right edge.
void layout(HWND frame) {
  RECT r;
  GetClientRect(frame, &r);
  const int w = r.right, h = r.bottom;
  // A frame shorter than the bar would give a negative height, so it stops at 0; the status width
  // below is held the same way.
  MoveWindow(state().controlHost, 0, 0, w, h > kBarH ? h - kBarH : 0, TRUE);
  MoveWindow(button, 8, h - kBarH + 8, 150, kBarH - 16, TRUE);
  MoveWindow(status, 166, h - kBarH + 4, w > 174 ? w - 174 : 0, kBarH - 8, TRUE);
}

LRESULT CALLBACK frameProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      layout(w);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wp) == kCallButtonId) callViewPage(L"the host button was pressed");
      return 0;
    case WM_CLOSE: {
      // The browser goes first; the frame stays hidden until the process ends.
      HWND host = state().controlHost;
      // Returning 0 after this keeps DefWindowProcW from destroying the frame, so the stored
      // frame, button and status handles stay valid while it is hidden.
      CloseWebControl(host);
      ShowWindow(w, SW_HIDE);
      return 0;
    }
  }
  return DefWindowProcW(w, msg, wp, lp);
}

void registerClasses() {
  // A class name can be registered only once per module, so repeated calls must stop here.
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSW wc = {};
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpfnWndProc = frameProc;
  // Win32 takes a system colour index plus one in place of a brush handle.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kFrameClass;
  RegisterClassW(&wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kHostClass;
  RegisterClassW(&wc);
}

}  // namespace

void openControlWindow() {
  State& s = state();
  if (s.controlFrame) {
    ShowWindow(s.controlFrame, SW_SHOWNOACTIVATE);
    return;
  }
  registerClasses();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  s.controlFrame = CreateWindowExW(0, kFrameClass, L"Tessark sample: web control", WS_OVERLAPPEDWINDOW, kFrameX,
                                   kFrameY, kFrameW, kFrameH, nullptr, nullptr, instance, nullptr);
  s.controlHost = CreateWindowExW(0, kHostClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10,
                                  s.controlFrame, nullptr, instance, nullptr);
  button = CreateWindowExW(0, L"BUTTON", L"Call the view's page", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 10, 10,
                           s.controlFrame, reinterpret_cast<HMENU>(kCallButtonId), instance, nullptr);
  status = CreateWindowExW(0, L"STATIC", L"The view's page has not been called yet.", WS_CHILD | WS_VISIBLE, 0, 0, 10,
                           10, s.controlFrame, nullptr, instance, nullptr);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  layout(s.controlFrame);
  ShowWindow(s.controlFrame, SW_SHOWNOACTIVATE);

  // Its own cookie folder: cookies of this control's pages stay apart from the view's.
  const std::wstring cookies = s.dataFolder + L"cookies";
  CreateDirectoryW(cookies.c_str(), nullptr);
  const std::wstring url = packUrl(L"control.html");
  CreateWebControl(s.controlHost, url.c_str(), cookies.c_str());
  log(L"web control asked for " + url + L" with cookies in " + cookies);
}

void setControlStatus(const std::wstring& text) {
  if (status) SetWindowTextW(status, text.c_str());
}

void callViewPage(const std::wstring& text) {
  std::wstring result;
  // Only a successful call stores pageAnswer. The driver waits for that text to be non-empty, so a
  // failed call changes just the status line and the log.
  if (callPageFunction(L"hostSays", text, &result)) {
    state().pageAnswer = result;
    setControlStatus(L"View page answered: " + result);
    log(L"callJSMethod hostSays('" + text + L"') -> '" + result + L"'");
  } else {
    setControlStatus(L"The view's page did not answer.");
    log(L"callJSMethod hostSays failed");
  }
}

}  // namespace sample
