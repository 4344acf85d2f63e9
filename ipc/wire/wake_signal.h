#pragma once
// Wakes one waiting thread. The waiter checks its own condition under its own lock and
// calls wait() only when there is nothing to do; a signal given while nobody waits is
// kept for the next wait. On Windows a slim lock and condition variable: no kernel object
// to make per call, and a wake-up that needs no kernel call while nobody sleeps;
// elsewhere the standard ones, so the portable code builds natively.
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
  WakeSignal() = default;
  void signal() {
    // Woken under the lock: a waiter that returns may free this signal at once.
    AcquireSRWLockExclusive(&lock_);
    set_ = true;
    WakeConditionVariable(&wake_);
    ReleaseSRWLockExclusive(&lock_);
  }
  // Without a time limit; false when the wait itself failed.
  bool wait() {
    AcquireSRWLockExclusive(&lock_);
    bool ok = true;
    while (!set_ && ok) ok = SleepConditionVariableSRW(&wake_, &lock_, INFINITE, 0) != FALSE;
    set_ = false;
    ReleaseSRWLockExclusive(&lock_);
    return ok;
  }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE wake_ = CONDITION_VARIABLE_INIT;
  bool set_ = false;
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
