#pragma once
// The page process's delegate that builds `nativeapp` in every script context, owns the
// process's load handler and passes the engine's added request and reply hooks to the
// bridge endpoint. One per page process; renderer thread.
#include "app/render_delegate.h"

class MyRenderDelegate : public ClientApp::RenderDelegate {
 public:
  MyRenderDelegate();

  void OnContextCreated(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override;
  // Drops what the process kept for the browser: its document flag, frame records and
  // frame-load watches.
  void OnBrowserDestroyed(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser) override;
  bool OnProcessMessageRequest(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, int source_process,
                               CefRefPtr<CefProcessMessage> message, CefRefPtr<CefListValue> reply,
                               bool& handled) override;
  bool OnProcessMessageReply(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, int source_process,
                             int request_id, bool success, CefRefPtr<CefListValue> reply) override;

 private:
  IMPLEMENT_REFCOUNTING(MyRenderDelegate);
};
