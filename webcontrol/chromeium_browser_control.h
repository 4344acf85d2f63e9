#pragma once
// The browser part of a web control: its engine client, and the request-context handler
// of its cookie folder when it has one. UI thread; the count is atomic because the
// engine may hold and release references on its own threads.
#include <windows.h>

#include <mutex>

#include "app/client_handler.h"
#include "webcontrol/request_context_handler.h"

class ChromeiumBrowserControl : public CefBase {
 public:
  ChromeiumBrowserControl() = default;
  virtual ~ChromeiumBrowserControl();

  // Requests a child browser that fills the host's client area; the browser arrives
  // later (OnAfterCreated), so the answer is null in practice. A null or empty
  // cookieFolder leaves the browser in the engine's global context.
  HWND attach(HWND host, const wchar_t* url, const wchar_t* cookieFolder);
  // Moves the browser window over the host's whole client area.
  void resize(HWND host);

  // Without a browser each does nothing (and answers false).
  bool loadUrl(const wchar_t* url);
  void goBack();
  void goForward();
  void reload();
  void reloadIgnoreCache();
  void stop();
  bool isAudioMuted();
  void setAudioMuted(const bool& mute);
  // True when the close was asked now or before through this object.
  bool close();

  // Calls into the control's page through its client: a one-way invokeMethod (true when
  // handed to the call engine), the page clocks' speed, and a mouse click at x = the low
  // 16 bits of b, y = the high 16 bits of a.
  bool asyncInvokedJSMethod(const char* module, const char* method, const char* params, const char* frameName,
                            bool flag);
  void adjustRenderSpeed(const double& factor);
  void sendMouseClickEvent(const UINT& message, const DWORD& a, const DWORD& b);

  // Any thread (the exported class's focus request comes from any).
  CefRefPtr<ClientHandler> getClientHandler();
  // The client's current browser; empty before the engine reports it and after it closed.
  CefRefPtr<CefBrowser> browser();

 private:
  CefRefPtr<CefBrowserHost> browserHost();

  // Replaced by attach on the UI thread, read from any: under handlerLock_.
  CefRefPtr<ClientHandler> handler_;
  std::mutex handlerLock_;
  bool closed_ = false;
  CefRefPtr<RequestContextHandler> requestContextHandler_;

  IMPLEMENT_REFCOUNTING(ChromeiumBrowserControl);
};
