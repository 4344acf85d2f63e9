// Handles of the other threads of this process, for holding them still during a commit.
// Owned by the committing thread; the handles close with the object.
#pragma once

#include <windows.h>

#include <vector>

namespace tessark::hooks {

class ProcessThreads {
 public:
  ProcessThreads() = default;
  ProcessThreads(const ProcessThreads&) = delete;
  ProcessThreads& operator=(const ProcessThreads&) = delete;
  ~ProcessThreads();

  // Opens every thread of the process except the caller and those in `known` (handles
  // the caller holds already). Threads that cannot be opened are left out.
  void collect(const std::vector<HANDLE>& known);
  const std::vector<HANDLE>& handles() const { return handles_; }

 private:
  std::vector<HANDLE> handles_;
};

}  // namespace tessark::hooks
