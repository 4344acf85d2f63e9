#pragma once
// Per-browser flags of the page process: whether the main frame's document is complete.
// Renderer thread only: no lock. An entry stays until its browser is destroyed.
#include <cstdint>
#include <map>

class DocComplate {
 public:
  virtual ~DocComplate() = default;

  // Inserts the flag or replaces the one the id has.
  void setComplete(int32_t browserId, bool complete) { flags_[browserId] = complete; }
  // The browser is gone.
  void forget(int32_t browserId) { flags_.erase(browserId); }
  // False for an id never set.
  bool isComplete(int32_t browserId) const {
    auto it = flags_.find(browserId);
    return it != flags_.end() && it->second;
  }

 private:
  std::map<int32_t, bool> flags_;
};

extern DocComplate docComplete;
