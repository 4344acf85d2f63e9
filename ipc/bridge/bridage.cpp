#include "ipc/bridge/bridage.h"

#include <cstring>
#include <string>

#include "ipc/wire/method_name.h"
#include "ipc/wire/name_hash.h"

Bridage::~Bridage() { handlers_.clear(); }

void Bridage::registerBridgeHandler(const char* key, Handler handler) {
  handlers_.emplace(zolv::nameHash(key, std::strlen(key)), std::move(handler));
}

bool Bridage::dispatchRequest(CefRefPtr<CefApp> app, CefRefPtr<CefBrowser> browser,
                              CefRefPtr<CefProcessMessage> message, CefRefPtr<CefListValue> replyList, bool& handled) {
  if (!message) return false;
  auto it = handlers_.find(zolv::nameHash(zolv::handlerKeyOf(message->GetName().ToString())));
  if (it == handlers_.end() || it->second.empty()) return false;
  Handler handler = it->second;
  handler(app, browser, message, replyList, handled);
  return true;
}

bool Bridage::dispatchReply(CefRefPtr<CefBrowser>, int, bool, CefRefPtr<CefListValue>) { return false; }
