#pragma once
// A call engine for in-process tests: its owner thread is a TaskLoop and its handlers
// are plain functions by request name. Serves the way the real engines do: posts to the
// owner thread, accepts, dispatches, replies over the unit the request came on.
#include <atomic>
#include <functional>
#include <map>
#include <string>

#include "ipc/calls/call_engine.h"
#include "tests/support/task_loop.h"

namespace tessark_test {

class TestEngine : public zolv::CombinThreadComit {
 public:
  using Handler = std::function<bool(const zolv::Instruct& request, zolv::Instruct& reply)>;

  TestEngine(zolv::UnitSender sender, TaskLoop& owner, int unit)
      : CombinThreadComit(std::move(sender)), owner_(owner), unit_(unit) {}

  // Set before any traffic; read on the owner thread.
  std::map<std::string, Handler> handlers;
  std::atomic<int> oneWayServed{0};

  void invokeSync(int32_t browserId, zolv::Instruct* request, zolv::InstructPtr* reply) override {
    request->browserId = browserId;
    sendSync(unit_, request, reply);
  }
  void invokeAsync(int32_t browserId, zolv::Instruct* request) override {
    request->browserId = browserId;
    sendAsync(unit_, request);
  }

  using CombinThreadComit::cancelPendingCalls;

  void handleRequest(const zolv::InstructPtr& request, int unitId) override {
    if (!owner_.isCurrent()) {
      owner_.post([this, request, unitId] { handleRequest(request, unitId); });
      return;
    }
    acceptRequest(request);
    zolv::InstructPtr reply = makeReply(*request);
    reply->success = dispatch(*request, *reply);
    sendReply(unitId, reply, request->transactionId, request->requestId);
  }
  void handleAsyncRequest(const zolv::InstructPtr& request, int unitId) override {
    if (!owner_.isCurrent()) {
      owner_.post([this, request, unitId] { handleAsyncRequest(request, unitId); });
      return;
    }
    zolv::InstructPtr reply = makeReply(*request);
    dispatch(*request, *reply);
    ++oneWayServed;
  }
  void rejectRequest(const zolv::InstructPtr& request, int unitId) override {
    writeMessage(unitId, *makeDirectReply(*request, false));
  }
  void postRequest(const zolv::InstructPtr& request, int unitId) override {
    owner_.post([this, request, unitId] { handleRequest(request, unitId); });
  }

 protected:
  bool onOwnerThread() override { return owner_.isCurrent(); }

 private:
  bool dispatch(const zolv::Instruct& request, zolv::Instruct& reply) {
    auto it = handlers.find(request.name);
    return it != handlers.end() && it->second(request, reply);
  }

  TaskLoop& owner_;
  int unit_;
};

}  // namespace tessark_test
