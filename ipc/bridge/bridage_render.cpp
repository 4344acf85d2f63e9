/*
 * Registers four handler names at construction, two of them on one modal function. The window
 * handlers first ask the installed policy about the browser's identifier, then take the first
 * string of the message and parse it as window parameters, which are dropped afterwards. The
 * policy pointer is the state they share, held in an atomic.
 */
#include "ipc/bridge/bridage.h"

#include "ipc/bridge/bridge_window_params.h"
#include "ipc/engines/owner_thread.h"

namespace {

// Written by the start functions before any browser exists; read on the engine threads.
std::atomic<BridageRender::WindowPolicy> windowPolicy{nullptr};

bool getPrivateProfileString(CefRefPtr<CefApp>, CefRefPtr<CefBrowser>, CefRefPtr<CefProcessMessage>,
                             CefRefPtr<CefListValue> replyList, bool& handled) {
  if (replyList) replyList->SetString(0, CefString(u8"rcp测试"));
  handled = false;
  return true;
}

bool mayCreateWindow(const CefRefPtr<CefBrowser>& browser) {
  // Loaded once, so that the null test and the call see the same pointer; with no policy installed
  // the answer is false.
  BridageRender::WindowPolicy policy = windowPolicy;
  return browser && policy && policy(browser->GetIdentifier());
}

std::string firstString(const CefRefPtr<CefProcessMessage>& message) {
  CefRefPtr<CefListValue> args = message ? message->GetArgumentList() : nullptr;
  return args && args->GetSize() > 0 ? args->GetString(0).ToString() : std::string();
}

// The parameters are read and nothing is kept: no window is made from a bridge message.
bool createWindow(CefRefPtr<CefApp>, CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message,
                  CefRefPtr<CefListValue>, bool&) {
  if (!mayCreateWindow(browser)) return false;
  const std::string text = firstString(message);
  // The text is captured by value because the task can run after this handler has returned. The
  // true below therefore says nothing of whether the text parsed.
  zolv::engineThread(TID_UI).post([text] {
    BridgeWindowParams params;
    parseBridgeWindowParams(text, &params);
  });
  return true;
}

bool createModalWindow(CefRefPtr<CefApp>, CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message,
                       CefRefPtr<CefListValue>, bool&) {
  if (!mayCreateWindow(browser)) return false;
  BridgeWindowParams params;
  // Parsed on the calling thread, so unlike in createWindow a text that does not parse gives
  // false.
  return parseBridgeWindowParams(firstString(message), &params);
}

}  // namespace

BridageRender::BridageRender() { registerHandler(); }
BridageRender::~BridageRender() = default;

void BridageRender::registerHandler() {
  registerBridgeHandler("rsp_getPrivateProfileString", &getPrivateProfileString);
  registerBridgeHandler("rsp_createWindow", &createWindow);
  registerBridgeHandler("rsp_createModalWindow", &createModalWindow);
  registerBridgeHandler("rsp_createModalWindow2", &createModalWindow);
}

bool BridageRender::sendRequest(CefRefPtr<CefBrowser>, CefRefPtr<CefProcessMessage>) { return false; }

void BridageRender::setWindowPolicy(WindowPolicy policy) { windowPolicy = policy; }
