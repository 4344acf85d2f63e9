#include "webview/osr_window.h"

#include <cstring>

namespace {

const UINT kClassStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
const DWORD kWindowStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
const UINT kApplyFrameFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED;
const int kSmallIconId = 32512;
// Larger frames are refused before a bitmap is made (keeps 4 * width * height in range).
const int kMaxFrameSide = 16384;
const int kBytesPerPixel = 4;

// Windows caches frame data, so a changed style takes effect only after the SetWindowPos with
// SWP_FRAMECHANGED.
void applyExStyle(HWND window, LONG exStyle) {
  SetWindowLongW(window, GWL_EXSTYLE, exStyle);
  SetWindowPos(window, nullptr, 0, 0, 0, 0, kApplyFrameFlags);
}

// At the limit 4 * 16384 * 16384 is 1,073,741,824 bytes, which still fits a signed 32-bit int.
bool frameSizeValid(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxFrameSide && height <= kMaxFrameSide;
}

}  // namespace

// Moves the rectangle without resizing it. In a 300 x 200 view, a 100 x 50 popup at (250, 180)
// goes to (200, 150).
CefRect ClientOSRenderer::popupRectInView(const CefRect& rect, int viewWidth, int viewHeight) {
  CefRect r = rect;
  if (r.x < 0) r.x = 0;
  if (r.y < 0) r.y = 0;
  if (r.x + r.width > viewWidth) r.x = viewWidth - r.width;
  if (r.y + r.height > viewHeight) r.y = viewHeight - r.height;
  // A popup larger than the view has just been given a negative origin (400 wide in a 300 view:
  // -100); its left and top edges are kept in view instead.
  if (r.x < 0) r.x = 0;
  if (r.y < 0) r.y = 0;
  return r;
}

// Keeps both rectangles, because their difference is the offset applyPopupOffset adds to mouse
// points. An empty size leaves the earlier pair in place.
void ClientOSRenderer::updatePopupRect(const CefRect& rect, int viewWidth, int viewHeight) {
  if (rect.width <= 0 || rect.height <= 0) return;
  reportedPopupRect = rect;
  popupRect = popupRectInView(rect, viewWidth, viewHeight);
}

void ClientOSRenderer::clearPopupRects() {
  reportedPopupRect = CefRect();
  popupRect = CefRect();
}

void registerOsrWindowClass(HINSTANCE instance, const wchar_t* className) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = kClassStyle;
  wc.lpfnWndProc = osrWindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = className;
  wc.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(kSmallIconId));
  RegisterClassExW(&wc);
}

CefRefPtr<OSRWindow> OSRWindow::create(OSRBrowserProvider* provider) {
  if (!provider) return nullptr;
  return new OSRWindow(provider);
}

OSRWindow::~OSRWindow() {
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

bool OSRWindow::createWindow(const RECT& rect, HINSTANCE instance, const wchar_t* className,
                             const bool& transparentWindow, bool inTaskbar) {
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof(existing);
  if (!GetClassInfoExW(instance, className, &existing)) registerOsrWindowClass(instance, className);
  transparent_ = transparentWindow;
  // Made with its taskbar style: changing it afterwards costs a frame change, several
  // milliseconds for a window's first.
  const DWORD exStyle = (transparent_ ? WS_EX_LAYERED : 0) | (inTaskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW);
  hwnd_ = CreateWindowExW(exStyle, className, nullptr, kWindowStyle, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
  if (!hwnd_) return false;
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  AddRef();  // held by the window until WM_DESTROY
  tipWin_.setOwner(hwnd_);
  return true;
}

void OSRWindow::windowDestroyed() {
  if (hwnd_) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  hwnd_ = nullptr;
  frameBitmap_.release();  // no more paints without a window
  Release();
}

bool OSRWindow::GetRootScreenRect(CefRefPtr<CefBrowser>, CefRect& rect) {
  RECT r;
  if (!hwnd_ || !GetWindowRect(GetAncestor(hwnd_, GA_ROOT), &r)) return false;
  rect = CefRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  return true;
}

bool OSRWindow::GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) {
  RECT r;
  if (!hwnd_ || !GetClientRect(hwnd_, &r)) return false;
  rect = CefRect(0, 0, r.right, r.bottom);
  return true;
}

bool OSRWindow::GetScreenPoint(CefRefPtr<CefBrowser>, int viewX, int viewY, int& screenX, int& screenY) {
  if (!IsWindow(hwnd_)) return false;
  POINT p = {viewX, viewY};
  ClientToScreen(hwnd_, &p);
  screenX = p.x;
  screenY = p.y;
  return true;
}

void OSRWindow::OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) {
  if (show) return;
  renderer_.clearPopupRects();
  if (browser && browser->GetHost()) browser->GetHost()->Invalidate(PET_VIEW);
}

void OSRWindow::OnPopupSize(CefRefPtr<CefBrowser>, const CefRect& rect) {
  renderer_.updatePopupRect(rect, lastWidth_, lastHeight_);
}

void OSRWindow::OnPaint(CefRefPtr<CefBrowser>, PaintElementType type, const RectList& dirtyRects, const void* buffer,
                        int width, int height) {
  if (type != PET_VIEW || !hwnd_ || !buffer || !frameSizeValid(width, height)) return;
  HDC windowDc = GetDC(hwnd_);
  if (!windowDc) return;
  if (!transparent_) {
    // An opaque view takes the frame straight from the engine's buffer: one copy.
    const BITMAPINFO info = topDownFrameInfo(width, height);
    SetDIBitsToDevice(windowDc, 0, 0, width, height, 0, 0, 0, height, buffer, &info, DIB_RGB_COLORS);
    lastWidth_ = width;
    lastHeight_ = height;
    ReleaseDC(hwnd_, windowDc);
    return;
  }
  if (frameBitmap_.fit(windowDc, width, height)) {
    // The DIB is top-down, so the buffer's first row is the top row.
    std::memcpy(frameBitmap_.bits(), buffer, static_cast<size_t>(kBytesPerPixel) * width * height);
    const bool sizeChanged = width != lastWidth_ || height != lastHeight_;
    lastWidth_ = width;
    lastHeight_ = height;
    const bool fullPaint = sizeChanged || (dirtyRects.size() == 1 && dirtyRects[0] == CefRect(0, 0, width, height));
    present(windowDc, frameBitmap_.dc(), width, height, fullPaint);
  }
  ReleaseDC(hwnd_, windowDc);
}

// Layered views: every paint copies the whole frame from its top-left corner: a dirty
// rectangle smaller than the frame must not shrink the layered window.
void OSRWindow::present(HDC windowDc, HDC memoryDc, int width, int height, bool fullPaint) {
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(alpha_ & 0xff), AC_SRC_ALPHA};
  POINT source = {0, 0};
  SIZE size = {width, height};
  if (UpdateLayeredWindow(hwnd_, windowDc, nullptr, &size, memoryDc, &source, 0, &blend, ULW_ALPHA)) return;
  if (!fullPaint || GetLastError() != ERROR_INVALID_PARAMETER) return;
  // The window lost its layered state: set it up afresh and try once more.
  const LONG exStyle = GetWindowLongW(hwnd_, GWL_EXSTYLE);
  applyExStyle(hwnd_, exStyle & ~WS_EX_LAYERED);
  applyExStyle(hwnd_, exStyle | WS_EX_LAYERED);
  UpdateLayeredWindow(hwnd_, windowDc, nullptr, &size, memoryDc, &source, 0, &blend, ULW_ALPHA);
}

void OSRWindow::OnCursorChange(CefRefPtr<CefBrowser>, CefCursorHandle cursor, CursorType, const CefCursorInfo&) {
  if (!IsWindow(hwnd_)) return;
  // The class cursor is shared by every view.
  SetClassLongPtrW(hwnd_, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
  SetCursor(cursor);
}

void OSRWindow::OnBeforeClose(CefRefPtr<CefBrowser>) {
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}
