#include "handlers/response_handle.h"

#include "ipc/wire/method_name.h"

ResponseHandle::~ResponseHandle() { handlers_.clear(); }

bool ResponseHandle::dispatch(const zolv::ResolvedBrowser& target, std::shared_ptr<zolv::Instruct> request,
                              std::shared_ptr<zolv::Instruct> reply) {
  const Handler* found = handlers_.find(zolv::handlerKeyOf(request->name));
  if (!found) return false;
  Handler handler = *found;  // a copy: the handler may outlive a change of the table
  if (handler.empty()) return false;
  return handler(target, request, reply);
}
