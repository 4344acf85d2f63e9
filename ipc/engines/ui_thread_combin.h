#pragma once
// The host's call engine. Owner thread: the UI thread (TID_UI). The message callback of
// every unit in the host (one per page process); serves page requests with the table it is given.
//
// Trust: a request is served only for a browser bound to the unit it came on, and its
// reply goes back over that unit; every two-way request is answered, with failure when
// it cannot be served.
#include <memory>

#include "ipc/engines/browser_combin.h"
#include "yrq_browser.h"

namespace zolv {

// Reference counted: hold it by CefRefPtr (posted tasks take references of their own).
class UIThreadCombin : public BrowserCombin {
 public:
  // The library gives it the host's request table and the UI thread (TID_UI).
  UIThreadCombin(std::unique_ptr<RequestTable> table, OwnerThread owner);
  ~UIThreadCombin() override;

  using BrowserCombin::invokeAsync;
  using BrowserCombin::invokeSync;
  // Two-way call into the page of a view's browser. *reply stays as passed when the
  // browser has no view channel.
  void invokeSync(int32_t browserId, Instruct* request, InstructPtr* reply) override;
  // One-way call through the browser's view, else its web control.
  void invokeAsync(int32_t browserId, Instruct* request) override;

  // Owner thread: answer a request with failure over the unit it came on.
  void rejectRequest(const InstructPtr& request, int unitId) override;

  void handleRequest(const InstructPtr& request, int unitId) override;
  void handleAsyncRequest(const InstructPtr& request, int unitId) override;

 private:
  // Whether a "RegisterBrowser" that came on `unitId` may bind: its names are those of
  // that unit, and the browser is not bound to another unit that is still alive.
  bool mayRegister(const Instruct& request, int unitId, bool known, int boundUnit);

  IMPLEMENT_REFCOUNTING(UIThreadCombin);
};

// Connects the unit's incoming messages (and its end) to the host engine; the unit's
// callbacks keep the engine alive.
class IPCUnit;
void bindUnitToUICombin(const std::shared_ptr<IPCUnit>& unit, UIThreadCombin* engine);

}  // namespace zolv
