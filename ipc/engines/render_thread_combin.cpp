/*
 * Sends the page's calls over its single unit and serves the host's requests on the owner thread.
 * An entry point that finds itself on another thread posts itself and returns, so the code after
 * that test runs on the owner thread. Closing a browser adds its id to closedBrowsers_, from which
 * nothing is removed; later calls to the host then fail or are dropped, and two-way requests from
 * the host are answered with failure.
 */
#include "ipc/engines/render_thread_combin.h"

#include "ipc/engines/browser_lookup.h"
#include "ipc/wire/requests_to_page.h"
#include "ipc/engines/unit_access.h"

namespace zolv {

RenderThreadCombin::RenderThreadCombin(std::unique_ptr<RequestTable> table, OwnerThread owner)
    : BrowserCombin(
          [this](int unitId, const char* data, size_t length) {
            // Copies the pointer under unitLock_ and sends after releasing it. With no unit, or
            // one whose id differs from the one asked for, the send reports false.
            std::shared_ptr<IPCUnit> unit = getUnit();
            return unit && unitIdOf(unit) == unitId && sendOnUnit(unit, data, length);
          },
          std::move(table), std::move(owner)) {}

RenderThreadCombin::~RenderThreadCombin() = default;

void RenderThreadCombin::setUnit(std::shared_ptr<IPCUnit> unit) {
  std::lock_guard<std::mutex> guard(unitLock_);
  unit_ = std::move(unit);
}

std::shared_ptr<IPCUnit> RenderThreadCombin::getUnit() {
  std::lock_guard<std::mutex> guard(unitLock_);
  return unit_;
}

int RenderThreadCombin::pageUnitId() {
  std::shared_ptr<IPCUnit> unit = getUnit();
  return unit ? unitIdOf(unit) : 0;
}

bool RenderThreadCombin::findBrowser(int32_t browserId, ResolvedBrowser* page) {
  BrowserLookup* lookup = pageBrowserLookup();
  return lookup && lookup->resolve(browserId, page);
}

bool RenderThreadCombin::isClosed(int32_t browserId) {
  std::lock_guard<std::mutex> guard(closedLock_);
  return closedBrowsers_.count(browserId) != 0;
}

bool RenderThreadCombin::refuseCall(const Instruct& request) { return isClosed(request.browserId); }

void RenderThreadCombin::invokeSync(int32_t browserId, Instruct* request, InstructPtr* reply) {
  // Closed browsers are refused again inside sendSync, under the routing lock, so a
  // "closeBrowser" served meanwhile cannot miss a call that is being set up.
  if (isClosed(browserId)) {
    *reply = failureAnswer();
    return;
  }
  // Set before sendSync, since refuseCall reads the browser from the request.
  request->browserId = browserId;
  sendSync(pageUnitId(), request, reply);
}

void RenderThreadCombin::invokeAsync(int32_t browserId, Instruct* request) {
  // A one-way call has no reply to carry the failure, so it is dropped.
  if (isClosed(browserId)) return;
  request->browserId = browserId;
  sendAsync(pageUnitId(), request);
}

void RenderThreadCombin::cancelPendingCalls(int32_t browserId) {
  CombinThreadComit::cancelPendingCalls(
      [browserId](const RequestContext& call) { return call.browserId == browserId; });
}

void RenderThreadCombin::closeBrowser(const InstructPtr& request, int32_t browserId) {
  CefRefPtr<RenderThreadCombin> self(this);
  if (!onOwnerOrPost(owner_, [self, request, browserId] { self->closeBrowser(request, browserId); })) return;
  {
    // The routing lock comes first, the order in which call set-up reaches closedLock_ through
    // refuseCall; the reverse could deadlock.
    std::lock_guard<std::mutex> routing(routingLock());
    std::lock_guard<std::mutex> guard(closedLock_);
    closedBrowsers_.insert(browserId);
  }
  // Must follow the insert. A call of browser 7 set up before it is waiting and ends here; one set
  // up after it is refused. In the other order a call could slip in between and stay waiting.
  cancelPendingCalls(browserId);
  writeReply(pageUnitId(), *makeDirectReply(*request, true));
}

void RenderThreadCombin::handleRequest(const InstructPtr& request, int unitId) {
  CefRefPtr<RenderThreadCombin> self(this);
  // The posted task outlives this call and so copies the request and holds a reference to the
  // engine. The fallback runs before onOwnerOrPost returns, so it can borrow both.
  if (!onOwnerOrPost(
          owner_, [self, request, unitId] { self->handleRequest(request, unitId); },
          [this, &request, unitId] { refuseUnserved(request, unitId); }))
    return;
  (void)unitId;  // the page has one unit: every answer goes there
  // Tested before isClosed, so a repeated close of the same browser is answered with success
  // again.
  if (to_page::kCloseBrowser.names(*request)) {
    undeferRequest(request);
    int32_t browserId = 0;
    if (!to_page::kCloseBrowser.read(*request, &browserId)) {
      writeReply(pageUnitId(), *makeDirectReply(*request, false));
      return;
    }
    closeBrowser(request, browserId);
    return;
  }
  if (isClosed(request->browserId)) {
    undeferRequest(request);
    writeReply(pageUnitId(), *makeDirectReply(*request, false));
    return;
  }
  acceptRequest(request);
  InstructPtr reply = makeReply(*request);
  ResolvedBrowser page;
  // Without a browser the handler is skipped, but the reply still goes out so the host's call is
  // not left waiting.
  if (findBrowser(request->browserId, &page)) reply->success = table_->dispatch(page, request, reply);
  sendReply(pageUnitId(), reply, request->transactionId, request->requestId);
}

void RenderThreadCombin::handleAsyncRequest(const InstructPtr& request, int unitId) {
  CefRefPtr<RenderThreadCombin> self(this);
  if (!onOwnerOrPost(owner_, [self, request, unitId] { self->handleAsyncRequest(request, unitId); })) return;
  ResolvedBrowser page;
  if (!findBrowser(request->browserId, &page)) return;
  // The handler needs a reply object to write to; it is not sent.
  table_->dispatch(page, request, makeReply(*request));
}

void RenderThreadCombin::rejectRequest(const InstructPtr& request, int unitId) {
  CefRefPtr<RenderThreadCombin> self(this);
  if (!onOwnerOrPost(owner_, [self, request, unitId] { self->rejectRequest(request, unitId); })) return;
  undeferRequest(request);
  writeReply(pageUnitId(), *makeDirectReply(*request, false));
}

void bindUnitToRenderCombin(const std::shared_ptr<IPCUnit>& unit, RenderThreadCombin* engine) {
  bindUnit(unit, engine);
}

}  // namespace zolv
