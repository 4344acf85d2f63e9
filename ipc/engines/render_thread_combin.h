#pragma once
// The page process's call engine. Owner thread: the renderer thread (TID_RENDERER).
// Holds the process's one unit to the host, serves host requests with the table it is given,
// answers "closeBrowser" itself and refuses every later call of a closed browser.
#include <memory>
#include <mutex>
#include <set>

#include "ipc/engines/browser_combin.h"
#include "yrq_browser.h"

namespace zolv {

class IPCUnit;

// Reference counted: hold it by CefRefPtr (posted tasks take references of their own).
class RenderThreadCombin : public BrowserCombin {
 public:
  // The library gives it the page's request table and the renderer thread (TID_RENDERER).
  RenderThreadCombin(std::unique_ptr<RequestTable> table, OwnerThread owner);
  ~RenderThreadCombin() override;

  // Set once when the renderer thread starts.
  void setUnit(std::shared_ptr<IPCUnit> unit);
  std::shared_ptr<IPCUnit> getUnit();

  using BrowserCombin::invokeAsync;
  using BrowserCombin::invokeSync;
  // Two-way call to the host; a closed browser gets a failure answer at once.
  void invokeSync(int32_t browserId, Instruct* request, InstructPtr* reply) override;
  void invokeAsync(int32_t browserId, Instruct* request) override;

  // Renderer thread: fail the browser's waiting calls, then answer the host's request.
  void closeBrowser(const InstructPtr& request, int32_t browserId);
  // Every waiting call of the browser ends with a failure answer, whichever thread waits.
  void cancelPendingCalls(int32_t browserId);
  bool isClosed(int32_t browserId);

  void rejectRequest(const InstructPtr& request, int unitId) override;

  void handleRequest(const InstructPtr& request, int unitId) override;
  void handleAsyncRequest(const InstructPtr& request, int unitId) override;

 protected:
  bool refuseCall(const Instruct& request) override;

 private:
  int pageUnitId();
  bool findBrowser(int32_t browserId, ResolvedBrowser* page);

  std::mutex unitLock_;  // guards unit_
  std::shared_ptr<IPCUnit> unit_;
  std::mutex closedLock_;  // guards closedBrowsers_, also read at call set-up
  std::set<int32_t> closedBrowsers_;

  IMPLEMENT_REFCOUNTING(RenderThreadCombin);
};

void bindUnitToRenderCombin(const std::shared_ptr<IPCUnit>& unit, RenderThreadCombin* engine);

}  // namespace zolv
