#pragma once
// The registry of web views of the host process, keyed by view window. UI thread only,
// no lock.
#include <windows.h>

#include "app/window_registry.h"
#include "webview/web_item.h"

#include "ipc/engines/browser_lookup.h"

extern const wchar_t kWebViewWindowClass[];
// Set by the start functions before the first view (host's main thread), only read
// afterwards: the module instance the views' window class is registered with, and
// whether the engine runs its pages in the host process.
extern HINSTANCE hostInstance;
extern bool singleProcessMode;

class WebViewFactory : public CefBase {
 public:
  HWND create(const int& x, const int& y, const int& width, const int& height, const CefString& url, const int& alpha,
              const bool& showInTaskbar, const bool& transparent);
  void remove(HWND view);
  CefRefPtr<WebItem> findByWindow(HWND view);
  // First view, in ascending window order, whose browser exists and has the id.
  CefRefPtr<WebItem> findById(int browserId);
  // Part of the registry's interface; nothing in the library calls it.
  CefRefPtr<CefBrowser> findBrowserById(int browserId);
  void closeAll();
  // Any thread: posted to the UI thread from elsewhere.
  void clearBrowserData(int what);

 private:
  WindowRegistry<WebItem> views_;

  // The object is static: the count is never used.
 public:
  void AddRef() const override {}
  bool Release() const override { return false; }
  bool HasOneRef() const override { return false; }
};

extern WebViewFactory webViewFactory;

// How the call engines and the browser client reach views; never destroyed, since
// channel threads may still ask while the process ends.
zolv::BrowserLookup* webViewLookup();
// Whether a bridge message of the browser may make a window: the browser is a view whose
// window still exists, and the host has set its window table.
bool viewMayCreateWindow(int32_t browserId);
