#pragma once
// The web controls of the host process, keyed by the host window each fills. UI thread
// only, no lock.
#include <windows.h>

#include <map>

#include "app/window_registry.h"
#include "ipc/engines/browser_lookup.h"
#include "webcontrol/web_control.h"

class WebControlRegistry {
 public:
  ~WebControlRegistry();

  // Subclasses the host window, requests the browser and registers the control. A
  // window that has a control keeps it; the new browser still opens in the window. An
  // entry made for a handle that was no window is replaced.
  void createWebControl(const HWND& host, const wchar_t* url, const wchar_t* cookieFolder);
  // True when the control was asked to close (now or before) and has left the registry;
  // the host window gets its own procedure back.
  bool closeWebControl(const HWND& host);
  CefRefPtr<WebkitControl> findWebControlByWindow(HWND host);
  // First control, in ascending window order, whose browser exists and has the id.
  CefRefPtr<WebkitControl> findWebControlByBrowserId(int browserId);
  // Part of the registry's interface; nothing in the library calls it.
  CefRefPtr<CefBrowser> findBrowserById(int browserId);
  // Asks every control to close; the entries stay.
  void closeAllWebControls();

  // hostWindowProc: the host window is going away. Its entry leaves the registry, so a
  // later window with the same handle value starts afresh.
  void forgetWindow(HWND host);

  // Host windows whose control has left the registry while another subclass sat above
  // ours: their messages still pass through hostWindowProc on to the saved procedure.
  // Kept here so that the registry's end can give them their procedures back.
  std::map<HWND, WNDPROC>& releasedWindows() { return released; }

 private:
  WindowRegistry<WebkitControl> controls_;
  std::map<HWND, WNDPROC> released;
};

extern WebControlRegistry webControls;

// How the call engines and the browser client reach web controls; never destroyed, since
// channel threads may still ask while the process ends.
zolv::BrowserLookup* webControlLookup();

// The procedure installed on every host window that gets a control.
LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Installs hostWindowProc on a host window (once) and gives the procedure the window's
// messages go on to. UI thread.
WNDPROC subclassHostWindow(HWND host);
// Gives a host window its saved procedure back, or keeps forwarding to it when another
// subclass sits above ours. UI thread.
void releaseHostWindow(HWND host, WNDPROC saved);
// The library is going: gives a host window its saved procedure back when ours is the
// one installed. (One below a host subclass cannot leave the chain.)
void restoreHostWindow(HWND host, WNDPROC saved);
