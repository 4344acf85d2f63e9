#pragma once
// The engines' view of a table of request handlers: the host's and the page's tables
// are given to their engine when it is built. Used on the engine's owner thread only.
#include <memory>

#include "ipc/wire/instruct.h"
#include "yrq_browser.h"

namespace zolv {

class RequestTable {
 public:
  virtual ~RequestTable() = default;

  // The result of the request's handler; false when none serves the request's name.
  // The browser may be empty where the caller's registry holds no engine object for it.
  virtual bool dispatch(CefRefPtr<CefBrowser> browser, std::shared_ptr<Instruct> request,
                        std::shared_ptr<Instruct> reply) = 0;
};

}  // namespace zolv
