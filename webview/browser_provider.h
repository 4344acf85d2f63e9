#pragma once
// How a view window and the view registry reach a view's browser: always asked anew,
// never stored elsewhere. UI thread.
#include "app/client_handler.h"

class OSRBrowserProvider {
 public:
  virtual CefRefPtr<CefBrowser> getBrowser() = 0;
  virtual CefRefPtr<ClientHandler> getClientHandler() = 0;

 protected:
  virtual ~OSRBrowserProvider() {}
};

// Serves the browser of one client; the views' provider.
class BrowserProvider : public CefBase, public OSRBrowserProvider {
 public:
  explicit BrowserProvider(CefRefPtr<ClientHandler> handler) : handler(handler) {}
  CefRefPtr<CefBrowser> getBrowser() override { return handler ? handler->currentBrowser() : nullptr; }
  CefRefPtr<ClientHandler> getClientHandler() override { return handler; }

 private:
  CefRefPtr<ClientHandler> handler;
  IMPLEMENT_REFCOUNTING(BrowserProvider);
};

// The same for the stand-alone shell's view.
class MainBrowserProvider : public CefBase, public OSRBrowserProvider {
 public:
  explicit MainBrowserProvider(CefRefPtr<ClientHandler> handler) : handler(handler) {}
  CefRefPtr<CefBrowser> getBrowser() override { return handler ? handler->currentBrowser() : nullptr; }
  CefRefPtr<ClientHandler> getClientHandler() override { return handler; }

 private:
  CefRefPtr<ClientHandler> handler;
  IMPLEMENT_REFCOUNTING(MainBrowserProvider);
};
