#include "ipc/bridge/bridage.h"

#include "ipc/wire/method_name.h"

Bridage::~Bridage() { handlers_.clear(); }

void Bridage::registerBridgeHandler(const char* key, Handler handler) { handlers_.add(key, std::move(handler)); }

bool Bridage::dispatchRequest(CefRefPtr<CefApp> app, CefRefPtr<CefBrowser> browser,
                              CefRefPtr<CefProcessMessage> message, CefRefPtr<CefListValue> replyList, bool& handled) {
  if (!message) return false;
  const Handler* found = handlers_.find(zolv::handlerKeyOf(message->GetName().ToString()));
  if (!found || found->empty()) return false;
  Handler handler = *found;
  handler(app, browser, message, replyList, handled);
  return true;
}

bool Bridage::dispatchReply(CefRefPtr<CefBrowser>, int, bool, CefRefPtr<CefListValue>) { return false; }
