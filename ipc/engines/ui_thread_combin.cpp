/*
 * Routes the host's calls to the unit bound to a browser and serves page requests on the owner
 * thread. The bound unit is looked up afresh for each call. For a two-way request one search gives
 * both the target for the table and the unit to compare with the sender's; registration is instead
 * judged by mayRegister, as it may come before any binding.
 */
#include "ipc/engines/ui_thread_combin.h"

#include "ipc/engines/browser_lookup.h"
#include "ipc/wire/requests_to_host.h"
#include "ipc/engines/unit_access.h"

namespace zolv {
namespace {

bool findIn(BrowserLookup* lookup, int32_t browserId, CefRefPtr<CefBrowser>* browser, int* unitId) {
  return lookup && lookup->findBrowser(browserId, browser, unitId);
}

// Ends serving when a path leaves without a reply.
class ServingScope {
 public:
  // Copies the ids, so it does not depend on the request staying alive; the engine must outlive
  // it.
  ServingScope(CombinThreadComit& engine, const Instruct& request)
      : engine_(engine), transactionId_(request.transactionId), requestId_(request.requestId) {}
  ~ServingScope() { engine_.endServing(transactionId_, requestId_); }

 private:
  CombinThreadComit& engine_;
  int32_t transactionId_, requestId_;
};

}  // namespace

UIThreadCombin::UIThreadCombin(std::unique_ptr<RequestTable> table, OwnerThread owner)
    : BrowserCombin([](int unitId, const char* data, size_t length) { return sendOnUnit(unitId, data, length); },
                    std::move(table), std::move(owner)) {}

UIThreadCombin::~UIThreadCombin() = default;

void UIThreadCombin::invokeSync(int32_t browserId, Instruct* request, InstructPtr* reply) {
  request->browserId = browserId;
  CefRefPtr<CefBrowser> browser;
  int unitId = 0;
  // Two-way calls reach views only.
  if (!findIn(viewLookup(), browserId, &browser, &unitId) || unitId == 0 || !unitAlive(unitId)) return;
  sendSync(unitId, request, reply);
}

void UIThreadCombin::invokeAsync(int32_t browserId, Instruct* request) {
  request->browserId = browserId;
  CefRefPtr<CefBrowser> browser;
  int unitId = 0;
  // The controls are searched only when no view has the id. A view with no unit bound therefore
  // ends the call below, even if a control has the same id.
  if (!findIn(viewLookup(), browserId, &browser, &unitId) && !findIn(controlLookup(), browserId, &browser, &unitId))
    return;
  if (unitId == 0) return;
  sendAsync(unitId, request);
}

bool UIThreadCombin::mayRegister(const Instruct& request, int unitId, bool known, int boundUnit) {
  // The names must lead to the unit the request came on: names of unit 4 sent over unit 5 are
  // refused.
  const int named = unitByNames(request.values.getWString(0), request.values.getWString(1));
  if (named == 0 || named != unitId) return false;
  // An unknown browser passes here so that handleRequest can answer it with its own code. For a
  // request on unit 5, a browser bound to 0 or 5 may register; one bound to 3 may do so only once
  // unit 3 is no longer alive.
  if (!known || boundUnit == 0 || boundUnit == unitId) return true;
  return !unitAlive(boundUnit);  // a page process that ended frees its browsers
}

void UIThreadCombin::handleRequest(const InstructPtr& request, int unitId) {
  CefRefPtr<UIThreadCombin> self(this);
  if (!onOwnerOrPost(
          owner_, [self, request, unitId] { self->handleRequest(request, unitId); },
          [this, &request, unitId] { refuseUnserved(request, unitId); }))
    return;
  acceptRequest(request);
  // Declared after self, so it is destroyed first, while the engine is still referenced.
  ServingScope serving(*this, *request);
  InstructPtr reply = makeReply(*request);
  // The one search for the request's browser: its handler is given what it found.
  ResolvedBrowser target;
  const bool known = resolveHostBrowser(request->browserId, &target);
  // Is 0 until a unit is bound. Except for registration, a request on unit 5 needs 5 here; 0 or 3
  // is refused.
  const int boundUnit = target.unitId;

  if (to_host::kRegisterBrowser.names(*request)) {
    if (!mayRegister(*request, unitId, known, boundUnit)) {
      sendReply(unitId, reply, request->transactionId, request->requestId);
      return;
    }
    if (!known) {
      reply->values.appendInt(2);  // a browser the host does not track
      sendReply(unitId, reply, request->transactionId, request->requestId);
      return;
    }
  } else if (!known || boundUnit != unitId) {
    // Unknown browser, or one that belongs to another page process: refused.
    sendReply(unitId, reply, request->transactionId, request->requestId);
    return;
  }
  reply->success = table_->dispatch(target, request, reply);
  sendReply(unitId, reply, request->transactionId, request->requestId);
}

void UIThreadCombin::handleAsyncRequest(const InstructPtr& request, int unitId) {
  CefRefPtr<UIThreadCombin> self(this);
  if (!onOwnerOrPost(owner_, [self, request, unitId] { self->handleAsyncRequest(request, unitId); })) return;
  ResolvedBrowser target;
  // The same ownership test as for two-way requests, but a failure is silent because nobody waits
  // for an answer.
  if (!resolveHostBrowser(request->browserId, &target) || target.unitId != unitId) return;
  table_->dispatch(target, request, makeReply(*request));
}

void UIThreadCombin::rejectRequest(const InstructPtr& request, int unitId) {
  CefRefPtr<UIThreadCombin> self(this);
  if (!onOwnerOrPost(owner_, [self, request, unitId] { self->rejectRequest(request, unitId); })) return;
  // This request never went through acceptRequest, so it is undeferred and answered directly.
  undeferRequest(request);
  writeReply(unitId, *makeDirectReply(*request, false));
}

void bindUnitToUICombin(const std::shared_ptr<IPCUnit>& unit, UIThreadCombin* engine) { bindUnit(unit, engine); }

}  // namespace zolv
