#pragma once
// The call engine shared by the host and the page side: two-way calls that block until
// their reply while serving the other side's two-way requests on the waiting thread,
// one-way calls, and the receipt and routing of every message a unit delivers.
//
// Threads: any thread may call; each unit's read thread delivers (onMessage,
// onUnitClosed); the subclass serves requests on its owner thread.
// Locks: the routing lock is always taken first; inside it at most one of the inner
// locks (pending, served, id, deferred) is held at a time, and none across a wait.
// Portable (builds natively too): the engine reaches channels through a send function.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "ipc/wire/instruct.h"
#include "ipc/calls/request_context.h"

namespace zolv {

// Writes one whole message on the unit of that id. False when there is no such unit or
// the message cannot be queued.
using UnitSender = std::function<bool(int unitId, const char* data, size_t length)>;

// A two-way request being served: its reply carries these ids.
struct ServedRequest {
  int32_t transactionId = 0;
  int32_t requestId = 0;
  int32_t browserId = 0;
};

class CombinThreadComit;

// A received two-way request that no waiting call took, from receipt until its serving
// starts on the owner thread.
struct MaybeLockItem {
  InstructPtr request;
  CombinThreadComit* engine = nullptr;
};

class CombinThreadComit {
 public:
  explicit CombinThreadComit(UnitSender sender);
  virtual ~CombinThreadComit();

  CombinThreadComit(const CombinThreadComit&) = delete;
  CombinThreadComit& operator=(const CombinThreadComit&) = delete;

  // Two-way call for a browser: the subclass finds the browser's channel and calls sendSync.
  // *reply stays untouched when there is no channel.
  virtual void invokeSync(int32_t browserId, Instruct* request, InstructPtr* reply) = 0;
  // One-way call for a browser.
  virtual void invokeAsync(int32_t browserId, Instruct* request) = 0;

  // Read thread of `unitId`: one whole message.
  virtual void onMessage(int unitId, const char* bytes, size_t length);
  // Read thread of `unitId`: its pipe broke. Every call waiting on that unit ends with a
  // failure answer, and later calls on it fail at once (unit ids are never reused).
  void onUnitClosed(int unitId);

  // The two-way call over a unit. Returns when the reply is there; *reply then holds it,
  // or a failure answer (success false, no values) when the send failed, the unit's pipe
  // broke or the call was cancelled.
  void sendSync(int unitId, Instruct* request, InstructPtr* reply);
  // The one-way call over a unit; whether it could be queued is not reported.
  void sendAsync(int unitId, Instruct* request);
  // The reply of a served request: kind 1, reply marker 1, the given ids; ends serving.
  // A reply the channel refuses is replaced by a short failure reply.
  void sendReply(int unitId, const InstructPtr& reply, int32_t transactionId, int32_t requestId);

  RequestContextPtr findPendingCall(int32_t transactionId, int32_t requestId);
  // Part of the engine's interface; nothing calls it.
  RequestContextPtr innermostPendingCall();
  // The most recent call waiting on the owner thread: where a received request goes.
  RequestContextPtr innermostOwnerCall();
  bool removePendingCall(int32_t transactionId, int32_t requestId);
  size_t pendingCallCount();

  void beginServing(int32_t transactionId, int32_t requestId, int32_t browserId);
  bool endServing(int32_t transactionId, int32_t requestId);
  size_t servedCount();

  void deferRequest(const InstructPtr& request);
  void undeferRequest(const InstructPtr& request);
  size_t deferredCount();

  // `unitId` is the unit the request came on. Owner thread (post there otherwise): serve a two-way request and reply
  // over `unitId`.
  virtual void handleRequest(const InstructPtr& request, int unitId) = 0;
  // Owner thread (post there otherwise): serve a one-way request; nothing is sent back.
  virtual void handleAsyncRequest(const InstructPtr& request, int unitId) = 0;
  // Owner thread: answer a request with failure. Part of the engine's interface; nothing
  // in the library calls it.
  virtual void rejectRequest(const InstructPtr& request, int unitId) = 0;
  // Post handleRequest of the request to the owner thread.
  virtual void postRequest(const InstructPtr& request, int unitId) = 0;

 protected:
  // Start serving: leaves the deferred list, enters the served stack. Every accepted
  // request leaves the stack again by sendReply or endServing.
  virtual bool acceptRequest(const InstructPtr& request);
  // Under the routing lock: a received two-way request or reply.
  virtual void routeMessage(const InstructPtr& message, int unitId);
  virtual void routeAsyncMessage(const InstructPtr& message, int unitId);
  virtual void discardMessage(const InstructPtr& message);

  // Whether the caller is on the owner thread.
  virtual bool onOwnerThread() = 0;
  // Under the routing lock, at call set-up: true refuses the call at once with a failure
  // answer and writes nothing. The page engine refuses closed browsers here.
  virtual bool refuseCall(const Instruct& request) {
    (void)request;
    return false;
  }

  // Ends every waiting call that `match` selects with a failure answer (kind 8, success
  // false), under the routing lock, so no request is handed to it afterwards.
  void cancelPendingCalls(const std::function<bool(const RequestContext&)>& match);
  // Taken by subclasses around work that must not interleave with routing.
  std::mutex& routingLock() { return routingLock_; }

  // Writes a message on a unit as it stands.
  bool writeMessage(int unitId, const Instruct& message);
  // Writes a reply. When the channel refuses it (over the message limit, or the writing
  // queue full), a short failure reply with the same ids goes instead, so that the
  // caller's wait ends.
  bool writeReply(int unitId, const Instruct& reply);
  // A reply to `request` that the engine makes itself: kind 1, the request's name,
  // browser id and ids, no values.
  static InstructPtr makeDirectReply(const Instruct& request, bool success);
  // The reply that a handler fills: named like the request, with its browser id.
  static InstructPtr makeReply(const Instruct& request);
  static InstructPtr failureAnswer();
  // A two-way request that cannot reach the owner thread (it has ended): answered with
  // failure at once, so that its caller does not wait for ever.
  void refuseUnserved(const InstructPtr& request, int unitId);

 private:
  // A message that did not parse whole; `parsed` holds what was read.
  void onBrokenMessage(int unitId, const InstructPtr& parsed, uint32_t payloadSize);
  void finishWait(const RequestContextPtr& call, InstructPtr* reply);

  UnitSender sender_;

  std::deque<RequestContextPtr> pendingCalls_;  // front: the innermost call
  std::mutex pendingLock_;
  std::deque<ServedRequest> servedRequests_;  // front: the innermost request
  std::mutex servedLock_;
  std::mutex idLock_;
  std::mutex routingLock_;
  std::deque<std::shared_ptr<MaybeLockItem>> deferredRequests_;
  std::mutex deferredLock_;
  std::set<int> closedUnits_;  // guarded by the routing lock
};

}  // namespace zolv
