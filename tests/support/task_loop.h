#pragma once
// A thread that runs posted tasks in order: the owner thread of an engine under test.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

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
    wake_.notify_one();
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
      {
        std::unique_lock<std::mutex> guard(lock_);
        wake_.wait(guard, [this] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      if (!task) return;
      task();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::thread thread_;
};

}  // namespace tessark_test
