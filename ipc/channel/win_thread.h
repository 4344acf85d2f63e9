#pragma once
// A thread that its owner joins. The body is moved into the new thread, which owns it,
// so the Thread object may go (even from the thread itself) while the body still runs.
#include <windows.h>

#include <functional>

#include "ipc/channel/win_handle.h"

namespace zolv {

class Thread {
 public:
  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the body; false when no thread could be made.
  bool start(std::function<void()> body);
  bool running() const { return handle_.valid(); }
  bool isCurrent() const { return running() && ::GetCurrentThreadId() == id_; }
  // Waits up to `ms` for the thread to end and then lets go of it; true when it ended.
  // On the thread itself it only lets go: a thread cannot wait for its own end.
  bool join(DWORD ms = INFINITE);

 private:
  ScopedHandle handle_;
  DWORD id_ = 0;
};

}  // namespace zolv
