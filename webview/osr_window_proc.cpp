// The view window's procedure: the window's end takes the view out of the registry and
// drops the window's reference on its OSRWindow. UI thread.
#include "webview/osr_window.h"
#include "webview/web_view_factory.h"

LRESULT CALLBACK osrWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  OSRWindow* self = reinterpret_cast<OSRWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // painted from the page only
    case WM_DESTROY:
      if (self) {
        // Holds the object until the registry entry and the window's reference are gone.
        CefRefPtr<OSRWindow> keep(self);
        webViewFactory.remove(window);
        self->windowDestroyed();
      }
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
