#pragma once
// The window of one web view and the render handler of its windowless browser. Every
// operation runs on the UI thread (the engine calls the render handler there, and the
// window was made there). References: the view's WebItem, the view's ClientHandler until
// its browser closes, and the window itself while it exists.
#include <windows.h>

#include "app/client_handler.h"
#include "webview/browser_provider.h"
#include "webview/frame_bitmap.h"
#include "webview/tip_win.h"

// Popup widget rectangles in view coordinates.
class ClientOSRenderer {
 public:
  virtual ~ClientOSRenderer() {}
  void updatePopupRect(const CefRect& rect, int viewWidth, int viewHeight);
  void clearPopupRects();
  static CefRect popupRectInView(const CefRect& rect, int viewWidth, int viewHeight);

  CefRect reportedPopupRect;
  CefRect popupRect;
};

class OSRWindow : public ClientHandler::RenderHandler {
 public:
  static CefRefPtr<OSRWindow> create(OSRBrowserProvider* provider);

  // inTaskbar false: the window is a tool window, kept off the taskbar.
  bool createWindow(const RECT& rect, HINSTANCE instance, const wchar_t* className, const bool& transparent,
                    bool inTaskbar = true);
  HWND windowHandle() const { return hwnd_; }
  OSRBrowserProvider* browserProvider() const { return provider_; }
  void setAlpha(int value) { alpha_ = value; }
  ClientOSRenderer& popupRects() { return renderer_; }

  // The window procedure's WM_DESTROY: the window is gone, drop its reference.
  void windowDestroyed();
  // WM_DESTROY of the view window: the view leaves the registry, then windowDestroyed.
  void onDestroyed();

  // Whether a view point lies on the placed popup rectangle (an empty one holds none).
  bool isOverPopup(int x, int y);
  // Moves a point on the placed popup to where the engine has the popup.
  void applyPopupOffset(int& x, int& y);
  TipWin& tip() { return tipWin_; }

  bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  bool GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  bool GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX, int viewY, int& screenX, int& screenY) override;
  void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
  void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type, const RectList& dirtyRects, const void* buffer,
               int width, int height) override;
  void OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor, CursorType type,
                      const CefCursorInfo& custom_cursor_info) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

 private:
  explicit OSRWindow(OSRBrowserProvider* provider) : provider_(provider) {}
  ~OSRWindow();
  void present(HDC windowDc, HDC memoryDc, int width, int height, bool fullPaint);

  ClientOSRenderer renderer_;
  OSRBrowserProvider* provider_;  // not counted: the WebItem holds it
  HWND hwnd_ = nullptr;
  int lastWidth_ = 0;
  int lastHeight_ = 0;
  int alpha_ = 255;  // low 8 bits used
  TipWin tipWin_;
  bool transparent_ = true;
  FrameBitmap frameBitmap_;  // the last frame's size

  IMPLEMENT_REFCOUNTING(OSRWindow);
};

void registerOsrWindowClass(HINSTANCE instance, const wchar_t* className);
LRESULT CALLBACK osrWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
