/*
 * Registers one bridge handler at construction; it puts a fixed string in slot 0 of the reply
 * list, sets handled to false and returns true. Requests to send are turned down.
 */
#include "ipc/bridge/bridage.h"

namespace {

bool invokedMethod(CefRefPtr<CefApp>, CefRefPtr<CefBrowser>, CefRefPtr<CefProcessMessage>,
                   CefRefPtr<CefListValue> replyList, bool& handled) {
  if (replyList) replyList->SetString(0, CefString(u8"rsp_invokedMethod测试"));
  handled = false;
  return true;
}

}  // namespace

BridageHost::BridageHost() { registerHandlers(); }
BridageHost::~BridageHost() = default;

void BridageHost::registerHandlers() { registerBridgeHandler("rsp_invokedMethod", &invokedMethod); }

bool BridageHost::sendRequest(CefRefPtr<CefBrowser>, CefRefPtr<CefProcessMessage>) { return false; }
