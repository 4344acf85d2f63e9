#include "pagebridge/client_render_delegate.h"

#include "yrq_dom.h"
#include "yrq_process_message.h"

namespace client_renderer {

const char kFocusedNodeChangedMessage[] = "ClientRenderer.FocusedNodeChanged";

void ClientRenderDelegate::OnWebKitInitialized(CefRefPtr<ClientApp>) {
  // The browser side of the router must be made with the same configuration, or the two sides will
  // not understand each other's messages.
  router_ = CefMessageRouterRendererSide::Create(CefMessageRouterConfig());
}

void ClientRenderDelegate::OnContextCreated(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser> browser,
                                            CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) {
  if (router_) router_->OnContextCreated(browser, frame, context);
}

void ClientRenderDelegate::OnContextReleased(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser> browser,
                                             CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) {
  // The router has to hear of the release too, because it cancels the queries still pending in
  // that context.
  if (router_) router_->OnContextReleased(browser, frame, context);
}

void ClientRenderDelegate::OnFocusedNodeChanged(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser> browser,
                                                CefRefPtr<CefFrame>, CefRefPtr<CefDOMNode> node) {
  // A null node, meaning that nothing has the focus, counts as not editable.
  const bool editable = node && node->IsEditable();
  if (editable == lastNodeIsEditable_) return;
  // Stored before the browser is checked, so a change seen without a browser is not sent later. As
  // the flag is shared, moving from an editable node in one browser to an editable node in another
  // sends nothing.
  lastNodeIsEditable_ = editable;
  if (!browser) return;
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kFocusedNodeChangedMessage);
  message->GetArgumentList()->SetBool(0, editable);
  browser->SendProcessMessage(PID_BROWSER, message);
}

bool ClientRenderDelegate::OnProcessMessageReceived(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser> browser,
                                                    CefProcessId source_process, CefRefPtr<CefProcessMessage> message) {
  return router_ && router_->OnProcessMessageReceived(browser, source_process, message);
}

bool ClientRenderDelegate::OnProcessMessageRequest(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser> browser,
                                                   int source_process, CefRefPtr<CefProcessMessage> message,
                                                   CefRefPtr<CefListValue> reply, bool& handled) {
  // Without a router, reply and handled are left exactly as the caller passed them.
  return router_ && router_->OnProcessMessageRequest(browser, source_process, message, reply, handled);
}

bool ClientRenderDelegate::OnProcessMessageReply(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser> browser,
                                                 int source_process, int request_id, bool success,
                                                 CefRefPtr<CefListValue> reply) {
  return router_ && router_->OnProcessMessageReply(browser, source_process, request_id, success, reply);
}

bool ClientRenderDelegate::OnProcessMessageNotice(CefRefPtr<ClientApp>, CefRefPtr<CefBrowser> browser,
                                                  int source_process, int notice) {
  return router_ && router_->OnProcessMessageNotice(browser, source_process, notice);
}

// Each call adds a separate delegate with its own router and focus flag, so a second call would
// make focus changes be reported twice.
void CreateRenderDelegates(ClientApp::RenderDelegateSet& delegates) { delegates.insert(new ClientRenderDelegate); }

}  // namespace client_renderer
