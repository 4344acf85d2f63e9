// CefTaskRunner over the engine's threads.
#include "engine.h"

namespace {

// Wraps a thread id as a task runner and forwards posting to the global task functions; a runner
// holds no queue, so separate runners for one thread count as the same.
class TaskRunnerImpl : public CefTaskRunner {
 public:
  explicit TaskRunnerImpl(CefThreadId id) : id_(id) {}
  bool IsSame(CefRefPtr<CefTaskRunner> that) override { return that && that->BelongsToThread(id_); }
  bool BelongsToCurrentThread() override { return CefCurrentlyOn(id_); }
  bool BelongsToThread(CefThreadId id) override { return id == id_; }
  bool PostTask(CefRefPtr<CefTask> task) override { return CefPostTask(id_, task); }
  bool PostDelayedTask(CefRefPtr<CefTask> task, int64 delay_ms) override {
    return CefPostDelayedTask(id_, task, delay_ms);
  }

 private:
  CefThreadId id_;
  IMPLEMENT_REFCOUNTING(TaskRunnerImpl);
};

}  // namespace

CefRefPtr<CefTaskRunner> CefTaskRunner::GetForCurrentThread() {
  int id = yrq::currentThreadId();
  // A negative id means the caller isn't on an engine thread, so no runner exists for it.
  if (id < 0) return nullptr;
  return new TaskRunnerImpl(static_cast<CefThreadId>(id));
}

CefRefPtr<CefTaskRunner> CefTaskRunner::GetForThread(CefThreadId threadId) {
  // No runner is made for a thread that isn't running.
  if (!yrq::threadRuns(threadId)) return nullptr;
  return new TaskRunnerImpl(threadId);
}
