#pragma once
// One two-way call that waits for its reply. Shared by the pending list of its engine
// (reader threads store the reply or hand requests over) and by the waiting thread.
// The waiting thread sleeps on a WakeSignal; the record's own lock guards its state.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "ipc/wire/instruct.h"
#include "ipc/wire/wake_signal.h"

namespace zolv {

// A request as it was received: the message and the unit it came on, which is where
// its reply goes.
struct ReceivedRequest {
  InstructPtr request;
  int unitId = 0;
};

class RequestContext {
 public:
  RequestContext(int32_t transactionId, int32_t requestId, int32_t browserId, int unitId, bool onOwnerThread)
      : transactionId(transactionId),
        requestId(requestId),
        browserId(browserId),
        unitId(unitId),
        onOwnerThread(onOwnerThread) {}

  // Any thread, normally a reader thread. Stores the reply (or a failure answer) and
  // wakes the waiting thread. False when the call had already ended; the first answer stays.
  bool finish(InstructPtr reply);

  // Reader thread. Queues a request for the waiting thread to serve inside its wait.
  // False when the call has already ended: the caller must serve the request another way.
  bool handOver(ReceivedRequest incoming);

  // Waiting thread. Blocks without a time limit until the reply is stored or a request is
  // handed over. The reply wins when both are there: answers false. Otherwise moves the
  // next handed-over request into *next and answers true. A failed wait ends the call
  // without a reply: answers false.
  bool waitNext(ReceivedRequest* next);

  // Waiting thread, after the reply: the requests handed over but not yet served.
  std::deque<ReceivedRequest> takeLeftovers();

  InstructPtr reply();
  // True while no handed-over request waits to be served.
  bool served();

  const int32_t transactionId;
  const int32_t requestId;
  const int32_t browserId;
  // The unit the request was written to: only a reply from there is taken, and the call
  // fails when that unit's pipe breaks.
  const int unitId;
  // Whether the waiting thread is the engine's owner thread, the one thread that can serve
  // a handed-over request inside its wait.
  const bool onOwnerThread;

 private:
  std::mutex lock_;
  WakeSignal wake_;
  bool finished_ = false;
  InstructPtr reply_;
  std::deque<ReceivedRequest> incoming_;
};

using RequestContextPtr = std::shared_ptr<RequestContext>;

}  // namespace zolv
