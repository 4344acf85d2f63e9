// Engine threads: the worker threads (IO, FILE, launcher, renderer), the UI task
// queue, and CefPostTask / CefPostDelayedTask / CefCurrentlyOn.
#include "engine.h"
#include "internal.h"
#include "page_document.h"

namespace yrq {

namespace {
// Runs posted tasks on engine threads, from a queue of ready tasks and a map of delayed ones keyed
// by due time in milliseconds. TaskThread sleeps on a condition variable between tasks, while
// UIQueue is driven by messages to a hidden window and so needs a message loop on the thread that
// created it. Both take a task out under their lock and execute it after releasing it, so a task
// may post further tasks. The thread-local id is -1 until a thread sets it.
thread_local int tls_thread_id = -1;
const UINT kWakeMessage = WM_APP + 0x59;
const UINT kQuitMessage = WM_APP + 0x5A;
const UINT_PTR kTimerId = 1;
const wchar_t kQueueClass[] = L"YrqTaskWindow";
}  // namespace

int currentThreadId() { return tls_thread_id; }
void setCurrentThreadId(int tid) { tls_thread_id = tid; }

uint64_t nowMs() { return GetTickCount64(); }

TaskThread::TaskThread(CefThreadId id, const char* name) : id_(id), name_(name) {}

TaskThread::~TaskThread() { stop(); }

void TaskThread::start() {
  // The new thread needs lock_ to fetch its first task, so it waits until start() is done with the
  // state. A second call while running does nothing.
  std::lock_guard<SlimLock> g(lock_);
  if (running_) return;
  running_ = true;
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
}

bool TaskThread::post(CefRefPtr<CefTask> task, int64 delay_ms) {
  if (!task) return false;
  std::lock_guard<SlimLock> g(lock_);
  if (!running_ || stopping_) return false;
  if (delay_ms <= 0)
    queue_.push_back(task);
  else
    delayed_.emplace(nowMs() + static_cast<uint64_t>(delay_ms), task);
  wake_.notify_one();
  return true;
}

// Tasks still queued are dropped, not executed: runTasks() looks at stopping_ before it looks at
// the queues.
void TaskThread::stop() {
  {
    std::lock_guard<SlimLock> g(lock_);
    if (!running_) return;
    stopping_ = true;
    wake_.notify_all();
  }
  if (thread_.joinable()) {
    // A task may stop its own thread, and a thread that joins itself would deadlock.
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();
    else
      thread_.join();
  }
  // Declared outside the locked block, so the dropped tasks are released once lock_ is free. A
  // task destructor may then call post(), which returns false.
  std::deque<CefRefPtr<CefTask>> drop;
  std::multimap<uint64_t, CefRefPtr<CefTask>> dropDelayed;
  {
    std::lock_guard<SlimLock> g(lock_);
    drop.swap(queue_);
    dropDelayed.swap(delayed_);
    running_ = false;
  }
}

void TaskThread::run() {
  runTasks();
  // The page model's per-thread state goes while its thread still runs (renderer).
  if (id_ == TID_RENDERER) releasePageThreadState();
}

void TaskThread::runTasks() {
  setCurrentThreadId(id_);
  native_id_ = GetCurrentThreadId();
  for (;;) {
    CefRefPtr<CefTask> task;
    {
      std::unique_lock<SlimLock> g(lock_);
      for (;;) {
        if (stopping_) return;
        uint64_t now = nowMs();
        // A task posted at 1000 with a delay of 50 has key 1050. At 1020 the wait below is 30 ms,
        // and a new post or stop() ends it early.
        if (!delayed_.empty() && delayed_.begin()->first <= now) {
          // Due delayed tasks go behind what is already queued.
          queue_.push_back(delayed_.begin()->second);
          delayed_.erase(delayed_.begin());
          continue;
        }
        if (!queue_.empty()) {
          task = queue_.front();
          queue_.pop_front();
          break;
        }
        if (delayed_.empty())
          wake_.wait(g);
        else
          wake_.wait_for(g, std::chrono::milliseconds(delayed_.begin()->first - now));
      }
    }
    task->Execute();
    task = nullptr;
  }
}

UIQueue::UIQueue() {}
UIQueue::~UIQueue() {}

bool UIQueue::create() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &UIQueue::proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kQueueClass;
  RegisterClassExW(&wc);  // already registered on a second start: fine
  hwnd_ = CreateWindowExW(0, kQueueClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (!hwnd_) return false;
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

bool UIQueue::post(CefRefPtr<CefTask> task, int64 delay_ms) {
  if (!task) return false;
  bool wake = false;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (!hwnd_ || closed_) return false;
    if (delay_ms <= 0)
      queue_.push_back(task);
    else
      delayed_.emplace(nowMs() + static_cast<uint64_t>(delay_ms), task);
    if (!wake_posted_) {
      wake_posted_ = true;
      wake = true;
    }
  }
  if (wake) PostMessageW(hwnd_, kWakeMessage, 0, 0);
  return true;
}

void UIQueue::quitLoop() {
  HWND h;
  {
    std::lock_guard<std::mutex> g(lock_);
    h = hwnd_;
  }
  if (h) PostMessageW(h, kQuitMessage, 0, 0);
}

void UIQueue::runPending() { drain(); }

void UIQueue::drain() {
  {
    // Cleared before the queue is read, so a task posted during the drain sends a fresh wake
    // message and can't be missed.
    std::lock_guard<std::mutex> g(lock_);
    wake_posted_ = false;
  }
  for (;;) {
    CefRefPtr<CefTask> task;
    uint64_t nextDue = 0;
    {
      std::lock_guard<std::mutex> g(lock_);
      uint64_t now = nowMs();
      while (!delayed_.empty() && delayed_.begin()->first <= now) {
        queue_.push_back(delayed_.begin()->second);
        delayed_.erase(delayed_.begin());
      }
      if (!queue_.empty()) {
        task = queue_.front();
        queue_.pop_front();
      } else if (!delayed_.empty()) {
        nextDue = delayed_.begin()->first;
      }
    }
    if (!task) {
      if (nextDue) {
        uint64_t now = nowMs();
        // With nextDue 5000 and now 4960 the timer gets 40 ms. If the due time has passed since
        // the first clock reading, 1 is used, as the unsigned subtraction would wrap.
        UINT wait = nextDue > now ? static_cast<UINT>(nextDue - now) : 1;
        SetTimer(hwnd_, kTimerId, wait, nullptr);
      } else {
        KillTimer(hwnd_, kTimerId);
      }
      return;
    }
    task->Execute();
  }
}

// Must run on the thread that created the window, as DestroyWindow requires. post() refuses tasks
// from here on, and those still queued are released unexecuted after the lock.
void UIQueue::destroy() {
  std::deque<CefRefPtr<CefTask>> drop;
  std::multimap<uint64_t, CefRefPtr<CefTask>> dropDelayed;
  HWND h;
  {
    std::lock_guard<std::mutex> g(lock_);
    closed_ = true;
    drop.swap(queue_);
    dropDelayed.swap(delayed_);
    h = hwnd_;
    hwnd_ = nullptr;
  }
  if (h) DestroyWindow(h);
}

LRESULT CALLBACK UIQueue::proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  UIQueue* self = reinterpret_cast<UIQueue*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) {
    if (msg == kWakeMessage || (msg == WM_TIMER && wp == kTimerId)) {
      self->drain();
      return 0;
    }
    if (msg == kQuitMessage) {
      // PostQuitMessage ends the loop of the calling thread, which is why quitLoop() goes through
      // a window message instead of calling it directly.
      PostQuitMessage(0);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace yrq

bool CefCurrentlyOn(CefThreadId threadId) { return yrq::currentThreadId() == threadId && yrq::threadRuns(threadId); }

bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task) { return yrq::postTask(threadId, task, 0); }

bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64 delay_ms) {
  return yrq::postTask(threadId, task, delay_ms);
}
