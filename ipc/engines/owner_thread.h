#pragma once
// The thread that owns an engine's requests, as the engine sees it: a way to post work
// there and a way to ask whether the caller is on it. The engines use the browser
// engine's threads (TID_UI, TID_RENDERER); tests may drive them with a loop of their own.
#include <functional>

#include "yrq_types.h"

namespace zolv {

struct OwnerThread {
  std::function<bool(std::function<void()> task)> post;
  std::function<bool()> isCurrent;
};

// True when the caller is on the owner thread. Otherwise posts `again` there and answers
// false: the caller returns at once and the work runs again on its thread.
// `unposted` runs on the calling thread when the owner thread takes no more tasks.
inline bool onOwnerOrPost(const OwnerThread& owner, std::function<void()> again,
                          const std::function<void()>& unposted = nullptr) {
  if (owner.isCurrent()) return true;
  if (!owner.post(std::move(again)) && unposted) unposted();
  return false;
}

// CefPostTask and CefCurrentlyOn of that engine thread.
OwnerThread engineThread(CefThreadId thread);

}  // namespace zolv
