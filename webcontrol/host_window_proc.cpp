// The procedure of host windows that carry a web control: the browser follows the
// window's size, and every message goes on to the window's own procedure. Runs on the
// host window's thread, which must be the engine's UI thread.
#include <map>

#include "webcontrol/web_control_registry.h"

namespace {

LRESULT passOn(WNDPROC saved, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return saved ? CallWindowProcW(saved, window, message, wParam, lParam)
               : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

WNDPROC subclassHostWindow(HWND host) {
  std::map<HWND, WNDPROC>& releasedWindows = webControls.releasedWindows();
  // Still in the chain below the host's own subclass: nothing to install again.
  auto released = releasedWindows.find(host);
  if (released != releasedWindows.end()) {
    const WNDPROC saved = released->second;
    releasedWindows.erase(released);
    return saved;
  }
  const WNDPROC current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(host, GWLP_WNDPROC));
  if (current != hostWindowProc) SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hostWindowProc));
  return current;
}

void releaseHostWindow(HWND host, WNDPROC saved) {
  std::map<HWND, WNDPROC>& releasedWindows = webControls.releasedWindows();
  if (!IsWindow(host)) return;
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(host, GWLP_WNDPROC)) == hostWindowProc) {
    SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
    releasedWindows.erase(host);
  } else {
    releasedWindows[host] = saved;
  }
}

void restoreHostWindow(HWND host, WNDPROC saved) {
  if (IsWindow(host) && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(host, GWLP_WNDPROC)) == hostWindowProc)
    SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
}

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Held for the call: the host's procedure may close the control.
  CefRefPtr<WebkitControl> control = webControls.findWebControlByWindow(window);
  if (!IsWindow(window)) return 0;
  if (!control) {
    std::map<HWND, WNDPROC>& releasedWindows = webControls.releasedWindows();
    auto released = releasedWindows.find(window);
    if (released == releasedWindows.end()) return DefWindowProcW(window, message, wParam, lParam);
    const WNDPROC saved = released->second;
    if (message == WM_NCDESTROY) releasedWindows.erase(released);
    return passOn(saved, window, message, wParam, lParam);
  }
  if (message == WM_SIZE && control->browserControl) control->browserControl->resize(window);
  const LRESULT result = passOn(control->savedWndProc, window, message, wParam, lParam);
  // The window is gone: a later window may get the same handle value.
  if (message == WM_NCDESTROY) webControls.forgetWindow(window);
  return result;
}
