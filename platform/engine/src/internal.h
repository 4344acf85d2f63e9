// Engine-internal helpers shared by the DLL's sources: thread identity, task
// threads, the call log and small text helpers.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "yrq_process_message.h"
#include "yrq_task.h"

namespace yrq {

// The engine thread the caller runs on (-1: none). Set by each engine thread.
int currentThreadId();
void setCurrentThreadId(int tid);

// Appends to the test log (yrq_test.h).
void logCall(const std::string& name, const std::string& args = std::string());

std::string narrow(const CefString& s);
std::string lower(std::string s);
std::wstring lowerW(std::wstring s);

// A slim reader/writer lock taken exclusively, and a condition variable over it: both
// wait and wake without a kernel object of their own.
class SlimLock {
 public:
  void lock() { AcquireSRWLockExclusive(&lock_); }
  void unlock() { ReleaseSRWLockExclusive(&lock_); }
  SRWLOCK* native() { return &lock_; }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};

class SlimCondition {
 public:
  void notify_one() { WakeConditionVariable(&cv_); }
  void notify_all() { WakeAllConditionVariable(&cv_); }
  void wait(std::unique_lock<SlimLock>& held) { waitMs(held, INFINITE); }
  void wait_for(std::unique_lock<SlimLock>& held, std::chrono::milliseconds ms) {
    waitMs(held, static_cast<DWORD>(ms.count()));
  }

 private:
  void waitMs(std::unique_lock<SlimLock>& held, DWORD ms) {
    SleepConditionVariableSRW(&cv_, held.mutex()->native(), ms, 0);
  }
  CONDITION_VARIABLE cv_ = CONDITION_VARIABLE_INIT;
};

// A worker thread running posted tasks in order, delayed ones when due. Owned by
// the engine; stop() runs nothing further and joins.
class TaskThread {
 public:
  TaskThread(CefThreadId id, const char* name);
  ~TaskThread();
  void start();
  bool post(CefRefPtr<CefTask> task, int64 delay_ms);
  void stop();
  CefThreadId id() const { return id_; }
  DWORD nativeId() const { return native_id_; }

 private:
  void run();
  void runTasks();
  CefThreadId id_;
  std::string name_;
  std::thread thread_;
  SlimLock lock_;
  SlimCondition wake_;
  std::deque<CefRefPtr<CefTask>> queue_;
  std::multimap<uint64_t, CefRefPtr<CefTask>> delayed_;  // due tick -> task
  bool stopping_ = false;
  bool running_ = false;
  DWORD native_id_ = 0;
};

// The UI thread's task queue: a message-only window of the UI thread; tasks run
// from whatever pump dispatches its messages.
class UIQueue {
 public:
  UIQueue();
  ~UIQueue();
  bool create();  // on the UI thread
  bool post(CefRefPtr<CefTask> task, int64 delay_ms);
  void quitLoop();
  void runPending();  // UI thread: runs due tasks now
  void destroy();     // UI thread
  HWND window() const { return hwnd_; }

 private:
  static LRESULT CALLBACK proc(HWND, UINT, WPARAM, LPARAM);
  void drain();
  HWND hwnd_ = nullptr;
  std::mutex lock_;
  std::deque<CefRefPtr<CefTask>> queue_;
  std::multimap<uint64_t, CefRefPtr<CefTask>> delayed_;
  bool wake_posted_ = false;
  bool closed_ = false;
};

uint64_t nowMs();

// UTC times as the engine's CefTime.
CefTime cefTime(const SYSTEMTIME& st);
CefTime cefTimeNow();

// A process message over an existing argument list (as decoded from the link).
CefRefPtr<CefProcessMessage> makeProcessMessage(const CefString& name, CefRefPtr<CefListValue> args);

// Posts a closure to an engine thread; false when that thread does not run.
inline bool postTo(CefThreadId tid, std::function<void()> fn, int64 delay_ms = 0) {
  return CefPostDelayedTask(tid, CefCreateClosureTask(std::move(fn)), delay_ms);
}

}  // namespace yrq
