#pragma once
// What the host and the page call engines share over the browser engine's threads: calls
// for a browser, the owner thread that serves requests and the request table it serves
// them with.
#include <memory>

#include "ipc/calls/call_engine.h"
#include "ipc/engines/owner_thread.h"
#include "ipc/engines/request_table.h"
#include "yrq_browser.h"

namespace zolv {

// Reference counted by the subclass (posted tasks hold references of their own).
class BrowserCombin : public CefBase, public CombinThreadComit {
 public:
  BrowserCombin(UnitSender sender, std::unique_ptr<RequestTable> table, OwnerThread owner);
  ~BrowserCombin() override;

  using CombinThreadComit::invokeAsync;
  using CombinThreadComit::invokeSync;
  // The calls for the browser's id; nothing for an empty browser (*reply stays as passed).
  void invokeSync(CefRefPtr<CefBrowser> browser, Instruct* request, InstructPtr* reply);
  void invokeAsync(CefRefPtr<CefBrowser> browser, Instruct* request);

  void postRequest(const InstructPtr& request, int unitId) override;

 protected:
  bool onOwnerThread() override { return owner_.isCurrent(); }

  std::unique_ptr<RequestTable> table_;
  OwnerThread owner_;
};

}  // namespace zolv
