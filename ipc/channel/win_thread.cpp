/*
 * Runs a function on its own thread. start() passes a heap copy to threadMain, whose unique_ptr
 * destroys it after the call; if no thread was made, start() still owns the copy and frees it.
 */
#include "ipc/channel/win_thread.h"

#include <process.h>

#include <memory>

namespace zolv {
namespace {

unsigned __stdcall threadMain(void* arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return 0;
}

}  // namespace

Thread::~Thread() { join(); }

bool Thread::start(std::function<void()> body) {
  if (running()) return false;
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  unsigned id = 0;
  const uintptr_t h = ::_beginthreadex(nullptr, 0, threadMain, owned.get(), 0, &id);
  if (h == 0) return false;
  owned.release();  // the thread owns it now
  handle_.reset(reinterpret_cast<HANDLE>(h));
  id_ = id;
  return true;
}

bool Thread::join(DWORD ms) {
  if (!running()) return true;
  bool ended = false;
  // On the thread itself the wait is skipped and the result is false.
  if (::GetCurrentThreadId() != id_) ended = ::WaitForSingleObject(handle_.get(), ms) == WAIT_OBJECT_0;
  handle_.reset();
  id_ = 0;
  return ended;
}

}  // namespace zolv
