#pragma once
// The page process's second delegate: runs the renderer side of the query router
// ("cefQuery", "cefQueryCancel" in every context) and tells the host when the focus moves
// between an editable and a non-editable node. Renderer thread; one per page process.
#include "app/render_delegate.h"
#include "yrq_message_router.h"

namespace client_renderer {

// The process message to the browser process; argument 0: the new node is editable.
extern const char kFocusedNodeChangedMessage[];

class ClientRenderDelegate : public ClientApp::RenderDelegate {
 public:
  ClientRenderDelegate() = default;

  void OnWebKitInitialized(CefRefPtr<ClientApp> app) override;
  void OnContextCreated(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override;
  void OnContextReleased(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override;
  void OnFocusedNodeChanged(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefDOMNode> node) override;
  bool OnProcessMessageReceived(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;
  bool OnProcessMessageRequest(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, int source_process,
                               CefRefPtr<CefProcessMessage> message, CefRefPtr<CefListValue> reply,
                               bool& handled) override;
  bool OnProcessMessageReply(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, int source_process,
                             int request_id, bool success, CefRefPtr<CefListValue> reply) override;
  bool OnProcessMessageNotice(CefRefPtr<ClientApp> app, CefRefPtr<CefBrowser> browser, int source_process,
                              int notice) override;

 private:
  // One flag for the whole process, shared by its browsers and frames.
  bool lastNodeIsEditable_ = false;
  CefRefPtr<CefMessageRouterRendererSide> router_;  // from the script engine's start on

  IMPLEMENT_REFCOUNTING(ClientRenderDelegate);
};

// Adds the process's ClientRenderDelegate to the set.
void CreateRenderDelegates(ClientApp::RenderDelegateSet& delegates);

}  // namespace client_renderer
