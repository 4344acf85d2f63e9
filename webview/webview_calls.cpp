// The view exports that call into a view's page and wait for its answer. Host's UI
// thread. While they wait, the pages' requests run on this thread and may close the view
// and remove it from the registry: each export holds its own reference to the item (and
// with it the client) until the call is over.
#include <windows.h>

#include <string>

#include "include/tessark.h"
#include "platform/atl/cstringw.h"
#include "webview/web_view_factory.h"

bool __cdecl callJSMethod(const HWND& view, const char* function, const char* argument, const char* frameName,
                          atl::CStringW* result) {
  CefRefPtr<WebItem> item = webViewFactory.findByWindow(view);
  if (!item || !item->handler) return false;
  CefRefPtr<ClientHandler> handler = item->handler;
  return handler->callJSMethod(function, argument, frameName, result);
}

bool __cdecl invokedJSMethod(const HWND& view, const char* module, const char* method, const char* params,
                             atl::CStringW* result, const char* frameName, bool flag) {
  CefRefPtr<WebItem> item = webViewFactory.findByWindow(view);
  if (!item || !item->handler) return false;
  CefRefPtr<ClientHandler> handler = item->handler;
  return handler->invokedJSMethod(module, method, params, result, frameName, flag);
}

bool __cdecl QueryNodeAttrib(const HWND& view, const int& x, const int& y, const int&, wchar_t* out,
                             const int& outChars) {
  CefRefPtr<WebItem> item = webViewFactory.findByWindow(view);
  if (!item || !item->handler) return false;
  CefRefPtr<ClientHandler> handler = item->handler;
  POINT screen = {x, y};
  ClientToScreen(view, &screen);
  // The success flag is not used: without an answer the value stays empty.
  std::wstring value;
  handler->queryElementAttrib(x, y, screen.x, screen.y, &value);
  if (outChars < 1 || !out) return false;
  // Cut to fit with its terminating zero; never past outChars characters.
  const size_t room = static_cast<size_t>(outChars) - 1;
  const size_t n = value.size() < room ? value.size() : room;
  value.copy(out, n);
  out[n] = 0;
  return true;
}
