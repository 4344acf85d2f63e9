#include "handlers/response_handle.h"

#include <cstring>

#include "ipc/wire/method_name.h"
#include "ipc/wire/name_hash.h"

ResponseHandle::~ResponseHandle() { handlers.clear(); }

void ResponseHandle::insertHandler(const char* key, Handler handler) {
  handlers.emplace(zolv::nameHash(key, std::strlen(key)), std::move(handler));
}

bool ResponseHandle::hasHandler(const char* key) const {
  return handlers.count(zolv::nameHash(key, std::strlen(key))) != 0;
}

bool ResponseHandle::dispatch(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                              std::shared_ptr<zolv::Instruct> reply) {
  auto it = handlers.find(zolv::nameHash(zolv::handlerKeyOf(request->name)));
  if (it == handlers.end()) return false;
  Handler handler = it->second;  // a copy: the handler may outlive a change of the map
  if (handler.empty()) return false;
  return handler(browser, request, reply);
}
