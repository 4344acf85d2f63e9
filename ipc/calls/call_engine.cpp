/*
 * Runs blocking calls between two sides that can call each other while waiting. sendSync enters a
 * call in pendingCalls_, writes the request and blocks in finishWait, which serves requests handed
 * to it until a reply, a cancel or a closed unit finishes the call. On receipt, onMessage parses
 * the bytes and routeMessage matches a reply to its pending call, or gives a request to the
 * innermost owner-thread call or else to handleRequest. An accepted request stays in
 * servedRequests_ until sendReply or endServing, and calls made meanwhile join the transaction at
 * its front.
 */
#include "ipc/calls/call_engine.h"

#include <algorithm>
#include <utility>

#include "ipc/calls/call_ids.h"
#include "ipc/wire/pickle.h"

namespace zolv {
namespace {

// Bytes of payload that hold the leading fixed words of a message: kind, transaction id
// and request id; then the browser id; the one-way flag is the ninth word.
constexpr uint32_t kIdsEnd = 3 * 4;
constexpr uint32_t kBrowserIdEnd = 4 * 4;
constexpr uint32_t kOneWayEnd = 9 * 4;

bool sameIds(const Instruct& m, int32_t transactionId, int32_t requestId) {
  return m.transactionId == transactionId && m.requestId == requestId;
}

auto servedWith(int32_t transactionId, int32_t requestId) {
  return
      [=](const ServedRequest& entry) { return entry.transactionId == transactionId && entry.requestId == requestId; };
}

// Erases the first entry that `match` selects; the caller holds the list's lock.
template <class List, class Match>
bool eraseFirst(List& list, Match match) {
  auto it = std::find_if(list.begin(), list.end(), match);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

CombinThreadComit::CombinThreadComit(UnitSender sender) : sender_(std::move(sender)) {}

CombinThreadComit::~CombinThreadComit() = default;

InstructPtr CombinThreadComit::failureAnswer() {
  auto answer = std::make_shared<Instruct>();
  answer->success = false;
  return answer;
}

InstructPtr CombinThreadComit::makeReply(const Instruct& request) {
  auto reply = std::make_shared<Instruct>();
  reply->setName(request.name);
  reply->browserId = request.browserId;
  return reply;
}

InstructPtr CombinThreadComit::makeDirectReply(const Instruct& request, bool success) {
  InstructPtr reply = makeReply(request);
  reply->kind = kInstructReply;
  reply->transactionId = request.transactionId;
  reply->requestId = request.requestId;
  reply->success = success;
  reply->replyMarker = 0;
  return reply;
}

void CombinThreadComit::refuseUnserved(const InstructPtr& request, int unitId) {
  // Meant for a request that was not accepted: it leaves the deferred list here, but an entry in
  // servedRequests_ would stay.
  undeferRequest(request);
  writeReply(unitId, *makeDirectReply(*request, false));
}

bool CombinThreadComit::writeMessage(int unitId, const Instruct& message) {
  if (!sender_) return false;
  Pickle pickle;
  pickle.reserve(Instruct::pickleSize(message));
  Instruct::writePickle(message, pickle);
  return sender_(unitId, pickle.data(), pickle.size());
}

bool CombinThreadComit::writeReply(int unitId, const Instruct& reply) {
  if (writeMessage(unitId, reply)) return true;
  if (!reply.success && reply.values.empty()) return false;  // already as short as it gets
  // The retry carries no values, so it can fit where the full reply did not; the copied ids let
  // the caller's findPendingCall match it.
  Instruct failure;
  failure.kind = kInstructReply;
  failure.name = reply.name;
  failure.browserId = reply.browserId;
  failure.transactionId = reply.transactionId;
  failure.requestId = reply.requestId;
  failure.replyMarker = reply.replyMarker;
  failure.success = false;
  return writeMessage(unitId, failure);
}

// ---- calls ----

void CombinThreadComit::sendSync(int unitId, Instruct* request, InstructPtr* reply) {
  RequestContextPtr call;
  {
    // Held from the choice of transaction until the call is in pendingCalls_, so onUnitClosed
    // either marks the unit first and the call is refused below, or finds the call in the list and
    // ends it.
    std::lock_guard<std::mutex> routing(routingLock_);
    int32_t transactionId = 0;
    {
      std::lock_guard<std::mutex> guard(servedLock_);
      // A call made while a request is being served joins that request's transaction: with 5000 at
      // the front it carries 5000 and newTransaction is false. With nothing served the 0 stays,
      // which newCallId never returns, and a new id is drawn.
      if (!servedRequests_.empty()) transactionId = servedRequests_.front().transactionId;
    }
    request->newTransaction = (transactionId == 0);
    if (transactionId == 0) {
      std::lock_guard<std::mutex> guard(idLock_);
      transactionId = newCallId();
    }
    request->transactionId = transactionId;
    const uint32_t count = static_cast<uint32_t>(nextRequestCount());
    uint32_t drawn;
    {
      std::lock_guard<std::mutex> guard(idLock_);
      drawn = static_cast<uint32_t>(newCallId());
    }
    // Added as unsigned, so that a sum past the int range wraps instead of being undefined. Two
    // draws of 4096 with counts 7 and 8 give 4103 and 4104.
    request->requestId = static_cast<int32_t>(drawn + count);

    if (closedUnits_.count(unitId) || refuseCall(*request)) {
      *reply = failureAnswer();
      return;
    }
    call = std::make_shared<RequestContext>(request->transactionId, request->requestId, request->browserId, unitId,
                                            onOwnerThread());
    std::lock_guard<std::mutex> guard(pendingLock_);
    // Listed before the request is written, because the reply can arrive on the read thread before
    // writeMessage returns and would be dropped if no call matched it.
    pendingCalls_.push_front(call);
  }
  if (request->kind == kInstructNotSent) request->kind = kInstructTwoWay;

  if (!writeMessage(unitId, *request)) {
    removePendingCall(call->transactionId, call->requestId);
    // Finishing the call makes waitNext return false at once, so a failed send leaves by the same
    // path as an answered one. If the unit closed meanwhile, the first answer stands.
    call->finish(failureAnswer());
  }
  finishWait(call, reply);
}

void CombinThreadComit::finishWait(const RequestContextPtr& call, InstructPtr* reply) {
  ReceivedRequest next;
  while (call->waitNext(&next)) {
    // Served on this thread; a subclass whose owner is another thread posts it there.
    handleRequest(next.request, next.unitId);
    next = ReceivedRequest();
  }
  // Gone already when answered; still there when the wait itself failed.
  removePendingCall(call->transactionId, call->requestId);
  *reply = call->reply();
  if (!*reply) *reply = failureAnswer();
  // Handed over but not served before the reply won: the owner thread serves them.
  for (ReceivedRequest& left : call->takeLeftovers()) postRequest(left.request, left.unitId);
}

void CombinThreadComit::sendAsync(int unitId, Instruct* request) {
  if (request->kind == kInstructNotSent) request->kind = kInstructOneWay;
  // The receiver's onMessage goes by this flag and not by the kind, so it is set even when the
  // caller chose a kind.
  request->oneWay = true;
  writeMessage(unitId, *request);
}

void CombinThreadComit::sendReply(int unitId, const InstructPtr& reply, int32_t transactionId, int32_t requestId) {
  reply->transactionId = transactionId;
  reply->requestId = requestId;
  reply->kind = kInstructReply;
  reply->replyMarker = 1;
  // Serving ends whether or not a reply goes out: for unit 0 none is written, and a failed write
  // does not bring the entry back.
  endServing(transactionId, requestId);
  if (unitId != 0) writeReply(unitId, *reply);
}

void CombinThreadComit::cancelPendingCalls(const std::function<bool(const RequestContext&)>& match) {
  std::deque<RequestContextPtr> cancelled;
  {
    std::lock_guard<std::mutex> routing(routingLock_);
    std::lock_guard<std::mutex> guard(pendingLock_);
    // match runs with the routing and pending locks held, so it must not call anything that takes
    // either.
    for (auto it = pendingCalls_.begin(); it != pendingCalls_.end();) {
      if (match(**it)) {
        cancelled.push_back(*it);
        it = pendingCalls_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const RequestContextPtr& call : cancelled) call->finish(failureAnswer());
}

void CombinThreadComit::onUnitClosed(int unitId) {
  {
    // The scope ends before cancelPendingCalls, which takes this same non-recursive lock. Marking
    // comes first, so a sendSync that gets in between is refused.
    std::lock_guard<std::mutex> routing(routingLock_);
    closedUnits_.insert(unitId);
  }
  cancelPendingCalls([unitId](const RequestContext& call) { return call.unitId == unitId; });
}

// ---- pending calls, served requests, deferred requests ----

RequestContextPtr CombinThreadComit::findPendingCall(int32_t transactionId, int32_t requestId) {
  std::lock_guard<std::mutex> guard(pendingLock_);
  for (const RequestContextPtr& call : pendingCalls_) {
    if (call->transactionId == transactionId && call->requestId == requestId) return call;
  }
  return nullptr;
}

RequestContextPtr CombinThreadComit::innermostPendingCall() {
  std::lock_guard<std::mutex> guard(pendingLock_);
  return pendingCalls_.empty() ? nullptr : pendingCalls_.front();
}

RequestContextPtr CombinThreadComit::innermostOwnerCall() {
  std::lock_guard<std::mutex> guard(pendingLock_);
  // New calls are pushed at the front, so with a worker's call B ahead of an owner call A this
  // skips B and returns A.
  for (const RequestContextPtr& call : pendingCalls_) {
    if (call->onOwnerThread) return call;
  }
  return nullptr;
}

bool CombinThreadComit::removePendingCall(int32_t transactionId, int32_t requestId) {
  std::lock_guard<std::mutex> guard(pendingLock_);
  return eraseFirst(pendingCalls_, [&](const RequestContextPtr& call) {
    return call->transactionId == transactionId && call->requestId == requestId;
  });
}

size_t CombinThreadComit::pendingCallCount() {
  std::lock_guard<std::mutex> guard(pendingLock_);
  return pendingCalls_.size();
}

void CombinThreadComit::beginServing(int32_t transactionId, int32_t requestId, int32_t browserId) {
  std::lock_guard<std::mutex> guard(servedLock_);
  // A request begun twice moves to the front instead of being listed twice, so one endServing
  // clears it.
  eraseFirst(servedRequests_, servedWith(transactionId, requestId));
  servedRequests_.push_front(ServedRequest{transactionId, requestId, browserId});
}

bool CombinThreadComit::endServing(int32_t transactionId, int32_t requestId) {
  std::lock_guard<std::mutex> guard(servedLock_);
  return eraseFirst(servedRequests_, servedWith(transactionId, requestId));
}

size_t CombinThreadComit::servedCount() {
  std::lock_guard<std::mutex> guard(servedLock_);
  return servedRequests_.size();
}

void CombinThreadComit::deferRequest(const InstructPtr& request) {
  auto item = std::make_shared<MaybeLockItem>();
  item->request = request;
  item->engine = this;
  std::lock_guard<std::mutex> guard(deferredLock_);
  deferredRequests_.push_back(std::move(item));
}

void CombinThreadComit::undeferRequest(const InstructPtr& request) {
  std::lock_guard<std::mutex> guard(deferredLock_);
  // Finding no entry is normal for a request that a waiting call took, as routeMessage defers only
  // the others.
  eraseFirst(deferredRequests_, [&](const std::shared_ptr<MaybeLockItem>& item) {
    return sameIds(*item->request, request->transactionId, request->requestId);
  });
}

size_t CombinThreadComit::deferredCount() {
  std::lock_guard<std::mutex> guard(deferredLock_);
  return deferredRequests_.size();
}

bool CombinThreadComit::acceptRequest(const InstructPtr& request) {
  // Not to be called with the routing lock held. routeMessage runs under it when it calls
  // handleRequest, so an override has to post to the owner thread there rather than accept in
  // place.
  std::lock_guard<std::mutex> routing(routingLock_);
  undeferRequest(request);
  beginServing(request->transactionId, request->requestId, request->browserId);
  return true;
}

// ---- receipt and routing ----

void CombinThreadComit::onMessage(int unitId, const char* bytes, size_t length) {
  Pickle pickle(bytes, length);
  auto message = std::make_shared<Instruct>();
  if (!Instruct::readPickle(pickle, *message)) {
    onBrokenMessage(unitId, message, pickle.payloadSize());
    return;
  }
  if (message->oneWay) {
    routeAsyncMessage(message, unitId);
    return;
  }
  std::lock_guard<std::mutex> routing(routingLock_);
  routeMessage(message, unitId);
}

void CombinThreadComit::onBrokenMessage(int unitId, const InstructPtr& parsed, uint32_t payloadSize) {
  // The fields are stored as they are read, so the leading words are trustworthy as far
  // as the payload reaches. Without its ids a message cannot be answered: drop it.
  if (payloadSize < kIdsEnd) return;
  // Checked only when the ninth word was received: at 36 bytes of payload the flag counts, at 20
  // it does not and the kind decides.
  if (payloadSize >= kOneWayEnd && parsed->oneWay) return;  // nobody waits for a one-way request
  if (parsed->kind == kInstructReply) {
    std::lock_guard<std::mutex> routing(routingLock_);
    RequestContextPtr call = findPendingCall(parsed->transactionId, parsed->requestId);
    if (!call || call->unitId != unitId) return;
    removePendingCall(call->transactionId, call->requestId);
    call->finish(failureAnswer());
    return;
  }
  if (parsed->kind == kInstructTwoWay) {
    // With 12 to 15 payload bytes the browser id word is incomplete, so the reply carries 0.
    if (payloadSize < kBrowserIdEnd) parsed->browserId = 0;
    InstructPtr reply = makeDirectReply(*parsed, false);
    writeReply(unitId, *reply);
  }
}

void CombinThreadComit::routeMessage(const InstructPtr& message, int unitId) {
  if (message->kind == kInstructReply) {
    RequestContextPtr call = findPendingCall(message->transactionId, message->requestId);
    // A reply counts only from the unit that the call was written to.
    if (!call || call->unitId != unitId) return;
    removePendingCall(call->transactionId, call->requestId);
    call->finish(message);
    return;
  }
  if (message->kind == kInstructTwoWay) {
    // Only the owner thread can serve a request inside its wait; any other waiting thread
    // would post it to the owner thread, which may itself wait for the reply it produces.
    RequestContextPtr call = innermostOwnerCall();
    // False when the call has finished but is still listed, for example after a failed wait; the
    // request then goes the deferred way.
    if (call && call->handOver(ReceivedRequest{message, unitId})) return;
    // Listed before handleRequest, since a refusal inside that call takes the entry off again; the
    // other order would leave it behind.
    deferRequest(message);
    handleRequest(message, unitId);  // on a read thread: posts to the owner thread
    return;
  }
  discardMessage(message);
}

void CombinThreadComit::routeAsyncMessage(const InstructPtr& message, int unitId) {
  handleAsyncRequest(message, unitId);
}

void CombinThreadComit::discardMessage(const InstructPtr& message) { (void)message; }

}  // namespace zolv
