/*
 * Holds the state of one waiting call: finish stores the reply, handOver queues incoming requests,
 * and both wake the thread in waitNext. lock_ guards the flag, the queue and the reply, and is
 * released before each signal and wait.
 */
#include "ipc/calls/request_context.h"

#include <utility>

namespace zolv {

bool RequestContext::finish(InstructPtr reply) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (finished_) return false;
    finished_ = true;
    reply_ = std::move(reply);
  }
  wake_.signal();
  return true;
}

bool RequestContext::handOver(ReceivedRequest incoming) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (finished_) return false;
    incoming_.push_back(std::move(incoming));
  }
  wake_.signal();
  return true;
}

bool RequestContext::waitNext(ReceivedRequest* next) {
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Tested before the queue, so a reply ends the wait even with requests still queued; those
      // stay for takeLeftovers.
      if (finished_) return false;
      if (!incoming_.empty()) {
        *next = std::move(incoming_.front());
        incoming_.pop_front();
        return true;
      }
    }
    if (!wake_.wait()) {
      // A wait that fails ends the call with failure rather than spinning or hanging.
      std::lock_guard<std::mutex> guard(lock_);
      // No reply is stored here, so unless finish came first reply() gives null and finishWait
      // substitutes a failure answer.
      finished_ = true;
      return false;
    }
  }
}

std::deque<ReceivedRequest> RequestContext::takeLeftovers() {
  std::lock_guard<std::mutex> guard(lock_);
  std::deque<ReceivedRequest> out;
  out.swap(incoming_);
  return out;
}

InstructPtr RequestContext::reply() {
  std::lock_guard<std::mutex> guard(lock_);
  return reply_;
}

bool RequestContext::served() {
  std::lock_guard<std::mutex> guard(lock_);
  return incoming_.empty();
}

}  // namespace zolv
