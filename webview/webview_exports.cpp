// The view exports. Host's UI thread, except ClearBrowserData (any thread).
#include <windows.h>

#include "include/tessark.h"
#include "webview/web_view_factory.h"

HWND __cdecl CreateWebView(const int& x, const int& y, const int& width, const int& height, const wchar_t* url,
                           const int& alpha, const bool& showInTaskbar, const bool& transparent) {
  // Null comes back when the window could not be made. Otherwise the handle is the key that the
  // other view exports take.
  return webViewFactory.create(x, y, width, height, CefString(url), alpha, showInTaskbar, transparent);
}

void __cdecl CloseWebview(const HWND& view) {
  CefRefPtr<WebItem> item = webViewFactory.findByWindow(view);
  // The local reference keeps the item alive even if closing removes it from the map; an unknown
  // handle is ignored.
  if (item) item->handler->closeBrowserWhenReady();
}

void __cdecl CloseAllWebView() { webViewFactory.closeAll(); }

void __cdecl SetFouceWebView(const HWND& view, const bool& focus) {
  CefRefPtr<WebItem> item = webViewFactory.findByWindow(view);
  if (!item) return;
  CefRefPtr<CefBrowser> browser = item->provider->getBrowser();
  // A focus change that comes before the browser exists is dropped, not stored for later.
  if (browser) browser->GetHost()->SendFocusEvent(focus);
}

void __cdecl ClearBrowserData(int what) { webViewFactory.clearBrowserData(what); }

bool __cdecl RegPlugin(const HWND& view, const wchar_t* path, bool flag) {
  CefRefPtr<WebItem> item = webViewFactory.findByWindow(view);
  if (!item || !path) return true;
  CefRefPtr<CefBrowser> browser = item->provider->getBrowser();
  if (browser) browser->RegisterPlugin(CefString(path), flag);
  return true;
}

// GlobalFree returns null on success, so true means freed; a null block also gives true. The block
// must come from GlobalAlloc.
bool __cdecl freeMem(void* block) { return GlobalFree(block) == nullptr; }
