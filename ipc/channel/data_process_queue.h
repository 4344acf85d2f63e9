#pragma once
// A priority queue drained by a worker thread of its own. Items are keyed by priority and
// posting order (lowest first); a stop item (priority 4) goes before every data item
// (priority 9 for packets), drops whatever still waits and ends the worker.
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "ipc/wire/wake_signal.h"
#include "ipc/channel/win_handle.h"
#include "ipc/channel/win_thread.h"

template <class T>
class CDataProcessQueue {
 public:
  enum ItemType : int { kItemData = 1, kItemStop = 2 };
  static constexpr uint32_t kStopPriority = 4;
  static constexpr uint32_t kMaxPriority = 255;
  static constexpr DWORD kStopWaitMs = 15000;

  struct _DATAPACK {
    int type = kItemData;
    std::shared_ptr<T> payload;  // empty for a stop item
  };

  CDataProcessQueue() = default;
  // The most derived class stops the queue in its own destructor: the worker calls
  // process(), which must not outlive it.
  virtual ~CDataProcessQueue() = default;
  CDataProcessQueue(const CDataProcessQueue&) = delete;
  CDataProcessQueue& operator=(const CDataProcessQueue&) = delete;

  // Posts a stop item and waits (up to kStopWaitMs) for the worker to end; on the worker
  // itself it only posts. Any thread; idempotent.
  virtual void stop() {
    post(kItemStop, kStopPriority, nullptr);
    {
      std::lock_guard<std::mutex> guard(stopLock_);
      worker_.join(worker_.isCurrent() ? 0 : kStopWaitMs);
    }
    // Also when no worker ever ran or it did not end in time: nothing is taken any more.
    stopAll();
  }

  // Any thread. False when the queue is stopped or the priority is out of range.
  bool post(int type, uint32_t priority, std::shared_ptr<T> payload) {
    if (priority > kMaxPriority) return false;
    auto item = std::make_shared<_DATAPACK>();
    item->type = type;
    item->payload = std::move(payload);
    bool wasEmpty;
    {
      std::lock_guard<zolv::CriticalSection> queue(queueLock_);
      if (stopped_) return false;
      wasEmpty = items_.empty();
      uint64_t sequence;
      {
        std::lock_guard<zolv::CriticalSection> seq(sequenceLock_);
        sequence = ++sequence_;
      }
      // 56 bits of sequence never wrap in practice, so posting order always holds.
      const uint64_t key = uint64_t(priority) << 56 | (sequence & kSequenceMask);
      if (!items_.emplace(key, std::move(item)).second) return false;
    }
    // The worker takes items until none is left before it waits again, so only an item
    // that finds the queue empty needs to wake it.
    if (wasEmpty) itemAvailable_.signal();
    return true;
  }
  bool postData(uint32_t priority, std::shared_ptr<T> payload) { return post(kItemData, priority, std::move(payload)); }

  // Items that wait for the worker. Any thread.
  size_t queued() const {
    std::lock_guard<zolv::CriticalSection> queue(queueLock_);
    return items_.size();
  }

  bool stopped() const {
    std::lock_guard<zolv::CriticalSection> queue(queueLock_);
    return stopped_;
  }

 protected:
  // Starts the worker. It keeps `owner` (the object this queue is part of) alive until
  // it ends, so nothing it touches can go while it runs.
  bool startWorker(std::shared_ptr<void> owner) {
    return worker_.start([this, owner] { workerThread(); });
  }

  // Worker thread: one data item's payload.
  virtual bool process(const std::shared_ptr<T>& payload) = 0;

 private:
  static constexpr uint64_t kSequenceMask = (uint64_t(1) << 56) - 1;

  // Worker thread.
  void workerThread() {
    for (;;) {
      itemAvailable_.wait();
      while (std::shared_ptr<_DATAPACK> item = popFront()) {
        if (item->type == kItemStop) {
          stopAll();
          break;
        }
        process(item->payload);
      }
      if (stopped()) break;
    }
  }

  std::shared_ptr<_DATAPACK> popFront() {
    std::lock_guard<zolv::CriticalSection> queue(queueLock_);
    if (items_.empty()) return nullptr;
    std::shared_ptr<_DATAPACK> item = std::move(items_.begin()->second);
    items_.erase(items_.begin());
    return item;
  }

  void stopAll() {
    std::map<uint64_t, std::shared_ptr<_DATAPACK>> dropped;
    {
      std::lock_guard<zolv::CriticalSection> queue(queueLock_);
      stopped_ = true;
      dropped.swap(items_);
    }
    // Payloads are freed here, outside the lock.
  }

  zolv::WakeSignal itemAvailable_;
  mutable zolv::CriticalSection queueLock_;  // items_, stopped_
  zolv::CriticalSection sequenceLock_;       // sequence_
  std::map<uint64_t, std::shared_ptr<_DATAPACK>> items_;
  bool stopped_ = false;
  uint64_t sequence_ = 0;
  std::mutex stopLock_;  // worker_ between concurrent stops
  zolv::Thread worker_;
};
