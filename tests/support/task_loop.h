#pragma once
// A thread that runs posted tasks in order: the owner thread of an engine under test.
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "ipc/wire/wake_signal.h"

namespace tessark_test {

class TaskLoop {
 public:
  TaskLoop() : thread_([this] { run(); }) {}
  ~TaskLoop() {
    post(nullptr);
    thread_.join();
  }

  // Any thread. An empty task ends the loop.
  void post(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      tasks_.push_back(std::move(task));
    }
    wake_.signal();
  }

  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
  std::thread::id id() const { return thread_.get_id(); }

  // Runs `task` on the loop and waits for it (not from the loop itself).
  template <class F>
  auto call(F task) -> decltype(task()) {
    std::packaged_task<decltype(task())()> packaged(std::move(task));
    auto result = packaged.get_future();
    post([&packaged] { packaged(); });
    return result.get();
  }

  // Waits until every task posted before this call has run.
  void drain() {
    call([] { return 0; });
  }

 private:
  void run() {
    for (;;) {
      std::function<void()> task;
      bool got = false;
      {
        std::lock_guard<std::mutex> guard(lock_);
        if (!tasks_.empty()) {
          task = std::move(tasks_.front());
          tasks_.pop_front();
          got = true;
        }
      }
      if (!got) {
        wake_.wait();
        continue;
      }
      if (!task) return;
      task();
    }
  }

  std::mutex lock_;
  zolv::WakeSignal wake_;
  std::deque<std::function<void()>> tasks_;
  std::thread thread_;
};

}  // namespace tessark_test
