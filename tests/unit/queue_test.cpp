// The writing queue: priority order, posting order within a priority, and a stop item
// that overtakes and drops waiting data.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "ipc/channel/data_process_queue.h"

namespace {

// Records what its worker processes; an item of value kGate blocks until opened, and
// one of value kLast sets `drained`.
class RecordingQueue : public CDataProcessQueue<int> {
 public:
  static constexpr int kGate = -1;
  static constexpr int kLast = -2;

  // startWorker takes the owning pointer, which does not exist until make_shared returns, so the
  // constructor cannot start the worker.
  static std::shared_ptr<RecordingQueue> make() {
    auto queue = std::make_shared<RecordingQueue>();
    queue->startWorker(queue);
    return queue;
  }
  // Stopping belongs here and not in the base destructor, because by then this class's process()
  // and the members it uses are gone.
  ~RecordingQueue() override { stop(); }

  bool postValue(uint32_t priority, int v) { return postData(priority, std::make_shared<int>(v)); }
  std::vector<int> processed() {
    std::lock_guard<std::mutex> guard(lock_);
    return processed_;
  }
  // Manual-reset events stay set, so it does not matter whether a test sets `open` before or after
  // the worker starts to wait on it.
  zolv::Event entered{zolv::Event::kManual};
  zolv::Event open{zolv::Event::kManual};
  zolv::Event drained{zolv::Event::kManual};

 protected:
  bool process(const std::shared_ptr<int>& v) override {  // worker thread
    if (*v == kGate) {
      entered.set();
      open.wait(INFINITE);
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      processed_.push_back(*v);
    }
    // Set after the value is recorded, so a test woken by it finds kLast in the list.
    if (*v == kLast) drained.set();
    return true;
  }

 private:
  std::mutex lock_;
  std::vector<int> processed_;
};

}  // namespace

TEST(DataProcessQueue, LowerPriorityFirstThenPostingOrder) {
  auto queue = RecordingQueue::make();
  ASSERT_TRUE(queue->postValue(9, RecordingQueue::kGate));
  // Once the worker is held inside the gate item, the later posts pile up and their order is
  // decided by the queue, not by timing.
  ASSERT_TRUE(queue->entered.wait(10000));
  for (int v : {1, 2, 3}) queue->postValue(9, v);
  queue->postValue(5, 4);
  queue->postValue(9, RecordingQueue::kLast);
  queue->postValue(7, 5);
  queue->open.set();
  ASSERT_TRUE(queue->drained.wait(10000));
  // Priority 5 (value 4) and 7 (value 5) pass the 9s, which keep their posting order; kLast,
  // posted before value 5, still ends the list.
  EXPECT_EQ(queue->processed(), (std::vector<int>{RecordingQueue::kGate, 4, 5, 1, 2, 3, RecordingQueue::kLast}));
}

TEST(DataProcessQueue, StopOvertakesAndDropsWaitingItems) {
  auto queue = RecordingQueue::make();
  ASSERT_TRUE(queue->postValue(9, RecordingQueue::kGate));
  ASSERT_TRUE(queue->entered.wait(10000));
  queue->postValue(9, 1);
  queue->postValue(9, 2);
  ASSERT_TRUE(queue->post(RecordingQueue::kItemStop, RecordingQueue::kStopPriority, nullptr));
  queue->open.set();
  queue->stop();
  // The gate item was already being processed and finishes; 1 and 2 are dropped.
  EXPECT_EQ(queue->processed(), std::vector<int>{RecordingQueue::kGate});
  EXPECT_TRUE(queue->stopped());
  EXPECT_FALSE(queue->postValue(9, 3));
}
