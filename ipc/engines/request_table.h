#pragma once
// The engines' view of a table of request handlers: the host's and the page's tables
// are given to their engine when it is built. Used on the engine's owner thread only.
#include <memory>

#include "ipc/engines/browser_lookup.h"
#include "ipc/wire/instruct.h"

namespace zolv {

class RequestTable {
 public:
  virtual ~RequestTable() = default;

  // The result of the request's handler; false when none serves the request's name.
  // `target` is the request's browser as the engine resolved it.
  virtual bool dispatch(const ResolvedBrowser& target, std::shared_ptr<Instruct> request,
                        std::shared_ptr<Instruct> reply) = 0;
};

}  // namespace zolv
