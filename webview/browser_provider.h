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

// Serves the browser of one client.
class ClientBrowserProvider : public CefBase, public OSRBrowserProvider {
 public:
  explicit ClientBrowserProvider(CefRefPtr<ClientHandler> handler) : handler_(handler) {}
  CefRefPtr<CefBrowser> getBrowser() override { return handler_ ? handler_->currentBrowser() : nullptr; }
  CefRefPtr<ClientHandler> getClientHandler() override { return handler_; }

 private:
  CefRefPtr<ClientHandler> handler_;
};

// The views' provider.
class BrowserProvider : public ClientBrowserProvider {
 public:
  using ClientBrowserProvider::ClientBrowserProvider;
  IMPLEMENT_REFCOUNTING(BrowserProvider);
};

// The stand-alone shell's.
class MainBrowserProvider : public ClientBrowserProvider {
 public:
  using ClientBrowserProvider::ClientBrowserProvider;
  IMPLEMENT_REFCOUNTING(MainBrowserProvider);
};
