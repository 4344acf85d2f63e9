#pragma once
// A host view registry for tests: the browser ids it tracks and the channel unit that
// registration bound to each. Locked: used on the UI thread and on tests' own threads.
#include <map>
#include <mutex>

#include "ipc/browser_lookup.h"

namespace tessark_test {

class TrackedViews : public zolv::BrowserLookup {
 public:
  void track(int32_t id) {
    std::lock_guard<std::mutex> g(lock_);
    units_.emplace(id, 0);
  }
  // The bound unit; 0 while unbound, -1 for an id not tracked.
  int unitOf(int32_t id) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = units_.find(id);
    return it == units_.end() ? -1 : it->second;
  }
  bool findBrowser(int32_t id, CefRefPtr<CefBrowser>*, int* unitId) override {
    std::lock_guard<std::mutex> g(lock_);
    auto it = units_.find(id);
    if (it == units_.end()) return false;
    if (unitId) *unitId = it->second;
    return true;
  }
  bool bindUnit(int32_t id, int unitId) override {
    std::lock_guard<std::mutex> g(lock_);
    auto it = units_.find(id);
    if (it == units_.end()) return false;
    it->second = unitId;
    return true;
  }

 private:
  std::mutex lock_;
  std::map<int32_t, int> units_;
};

}  // namespace tessark_test
