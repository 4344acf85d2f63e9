#pragma once
// The base of the page-process delegates to which ClientApp passes every page-side
// callback. Renderer thread. Defaults do nothing or answer false.
#include "app/client_app.h"

class ClientApp::RenderDelegate : public CefBase {
 public:
  explicit RenderDelegate(CefRefPtr<CefLoadHandler> loadHandler = nullptr) : loadHandler_(loadHandler) {}
  ~RenderDelegate() override {}

  virtual void OnRenderThreadCreated(CefRefPtr<ClientApp> app, CefRefPtr<CefListValue> extra_info) {}
  virtual void OnWebKitInitialized(CefRefPtr<ClientApp> app) {}
  virtual void OnBrowserCreated(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser) {}
  virtual void OnBrowserDestroyed(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser) {}
  virtual CefRefPtr<CefLoadHandler> GetLoadHandler(CefRefPtr<ClientApp> app) { return loadHandler_; }
  virtual bool OnBeforeNavigation(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefRequest> request, cef_navigation_type_t navigation_type,
                                  bool is_redirect) {
    return false;
  }
  virtual void OnContextCreated(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefV8Context> context) {}
  virtual void OnContextReleased(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context> context) {}
  virtual void OnUncaughtException(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Exception> exception,
                                   CefRefPtr<CefV8StackTrace> stackTrace) {}
  virtual void OnFocusedNodeChanged(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefDOMNode> node) {}
  virtual bool OnProcessMessageReceived(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser,
                                        CefProcessId source_process, CefRefPtr<CefProcessMessage> message) {
    return false;
  }
  virtual bool OnProcessMessageRequest(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, int source_process,
                                       CefRefPtr<CefProcessMessage> message, CefRefPtr<CefListValue> reply,
                                       bool& handled) {
    return false;
  }
  virtual bool OnProcessMessageReply(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, int source_process,
                                     int request_id, bool success, CefRefPtr<CefListValue> reply) {
    return false;
  }
  virtual bool OnProcessMessageNotice(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, int source_process,
                                      int notice) {
    return false;
  }

 private:
  CefRefPtr<CefLoadHandler> loadHandler_;

  // Supplies the counting that CefBase leaves abstract. The object deletes itself with its last
  // reference, so create it with new and hold it in a CefRefPtr.
  IMPLEMENT_REFCOUNTING(RenderDelegate);
};
