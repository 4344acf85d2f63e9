// Process messages from the page side: the query router first, then the focus notice
// or the process-message bridge. UI thread.
#include "app/client_handler.h"
#include "ipc/bridge/bridage.h"

namespace {
const char kFocusedNodeChanged[] = "ClientRenderer.FocusedNodeChanged";
}  // namespace

bool ClientHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                             CefRefPtr<CefProcessMessage> message) {
  if (messageRouter_ && messageRouter_->OnProcessMessageReceived(browser, source_process, message)) return true;
  // The page reports whether the focused element is editable; nothing here uses it.
  return message && message->GetName() == kFocusedNodeChanged;
}

bool ClientHandler::OnProcessMessageRequest(CefRefPtr<CefBrowser> browser, int source_process,
                                            CefRefPtr<CefProcessMessage> message, CefRefPtr<CefListValue> reply,
                                            bool& handled) {
  if (messageRouter_ && messageRouter_->OnProcessMessageRequest(browser, source_process, message, reply, handled))
    return true;
  return bridageRender.dispatchRequest(nullptr, browser, message, reply, handled);
}

bool ClientHandler::OnProcessMessageReply(CefRefPtr<CefBrowser> browser, int source_process, int request_id,
                                          bool success, CefRefPtr<CefListValue> reply) {
  if (messageRouter_ && messageRouter_->OnProcessMessageReply(browser, source_process, request_id, success, reply))
    return true;
  return bridageRender.dispatchReply(browser, request_id, success, reply);
}

bool ClientHandler::OnProcessMessageNotice(CefRefPtr<CefBrowser> browser, int source_process, int notice) {
  return messageRouter_ && messageRouter_->OnProcessMessageNotice(browser, source_process, notice);
}
