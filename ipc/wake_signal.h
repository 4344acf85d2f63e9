#pragma once
// Wakes one waiting thread. The waiter checks its own condition under its own lock and
// calls wait() only when there is nothing to do; a signal given while nobody waits is
// kept for the next wait. On Windows an auto-reset event (a thread hop through an event
// costs about half of one through a condition variable under Wine); elsewhere a
// condition variable, so the portable code builds natively.
#ifdef _WIN32
#include <windows.h>
#else
#include <condition_variable>
#include <mutex>
#endif

namespace zolv {

class WakeSignal {
 public:
#ifdef _WIN32
  WakeSignal() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~WakeSignal() { CloseHandle(event_); }
  void signal() { SetEvent(event_); }
  // Without a time limit; false when the wait itself failed.
  bool wait() { return WaitForSingleObject(event_, INFINITE) == WAIT_OBJECT_0; }

 private:
  HANDLE event_;
#else
  WakeSignal() = default;
  void signal() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      set_ = true;
    }
    wake_.notify_one();
  }
  bool wait() {
    std::unique_lock<std::mutex> guard(lock_);
    wake_.wait(guard, [this] { return set_; });
    set_ = false;
    return true;
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  bool set_ = false;
#endif

 public:
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;
};

}  // namespace zolv
