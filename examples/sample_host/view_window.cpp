// Main thread. Tessark's view window has its own procedure; the host subclasses it only
// to move the window while the left button, pressed on a caption region, is down. Which
// region lies under a point is the page's business: QueryNodeAttrib asks it for the
// "data-nc" value there.
#include "view_window.h"

#include <string>

#include "control_window.h"
#include "page_calls.h"
#include "sample_state.h"
#include "tessark.h"

namespace sample {
namespace {

const int kViewX = 80, kViewY = 80, kViewW = 520, kViewH = 360;
const int kAlpha = 245;

WNDPROC libraryProc = nullptr;
bool dragging = false;
POINT dragStart = {};  // screen point of the press
RECT windowAtStart = {};

POINT screenPoint(HWND w, LPARAM lp) {
  POINT p = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  ClientToScreen(w, &p);
  return p;
}

bool onCaption(HWND w, LPARAM lp) {
  const int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
  wchar_t region[32] = {};
  if (!QueryNodeAttrib(w, x, y, 0, region, 32)) return false;
  return lstrcmpiW(region, L"caption") == 0;
}

// Once per drag: releasing the capture below sends WM_CAPTURECHANGED back here.
void endDrag(HWND w) {
  if (!dragging) return;
  dragging = false;
  if (GetCapture() == w) ReleaseCapture();
  State& s = state();
  ++s.drags;
  GetWindowRect(w, &s.viewAfterDrag);
  const std::wstring where =
      L"window moved to " + std::to_wstring(s.viewAfterDrag.left) + L"," + std::to_wstring(s.viewAfterDrag.top);
  log(where);
  // The host calls into both pages: the view's page answers, the control's hears one way.
  callViewPage(where);
  notifyControlPage(L"viewMoved", where);
}

LRESULT CALLBACK viewProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (onCaption(w, lp)) {
        dragging = true;
        dragStart = screenPoint(w, lp);
        GetWindowRect(w, &windowAtStart);
        state().viewBeforeDrag = windowAtStart;
        // A press on the caption raises the window, as on any other window's title bar.
        SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetCapture(w);
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      if (dragging) {
        const POINT p = screenPoint(w, lp);
        SetWindowPos(w, nullptr, windowAtStart.left + p.x - dragStart.x, windowAtStart.top + p.y - dragStart.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (dragging) {
        endDrag(w);
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lp) != w) endDrag(w);
      break;
  }
  return CallWindowProcW(libraryProc, w, msg, wp, lp);
}

}  // namespace

void openView() {
  State& s = state();
  const std::wstring url = packUrl(L"index.html");
  s.view = CreateWebView(kViewX, kViewY, kViewW, kViewH, url.c_str(), kAlpha, true, true);
  if (!s.view) {
    log(L"CreateWebView failed");
    return;
  }
  libraryProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(s.view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&viewProc)));
  ShowWindow(s.view, SW_SHOWNOACTIVATE);
  log(L"view opened on " + url);
}

}  // namespace sample
