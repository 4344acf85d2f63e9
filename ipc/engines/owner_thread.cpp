/*
 * Wraps a thread id in two closures, one posting tasks to it and one testing for it.
 */
#include "ipc/engines/owner_thread.h"

#include "yrq_task.h"

namespace zolv {

OwnerThread engineThread(CefThreadId thread) {
  OwnerThread owner;
  owner.post = [thread](std::function<void()> task) {
    return CefPostTask(thread, CefCreateClosureTask(std::move(task)));
  };
  owner.isCurrent = [thread] { return CefCurrentlyOn(thread); };
  return owner;
}

}  // namespace zolv
