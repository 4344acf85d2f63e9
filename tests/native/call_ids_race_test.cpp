// Both call engines of a single-process run draw call ids at the same time, each under
// its own id lock. Built under ThreadSanitizer: a shared counter that is not race-free
// makes it report and fail.
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "ipc/calls/call_ids.h"

int main() {
  constexpr int kEngines = 4, kDraws = 2000;
  std::mutex idLocks[kEngines];
  std::vector<std::thread> engines;
  bool inRange = true;
  std::mutex resultLock;
  for (int e = 0; e < kEngines; ++e) {
    engines.emplace_back([&, e] {
      bool ok = true;
      for (int i = 0; i < kDraws; ++i) {
        std::lock_guard<std::mutex> guard(idLocks[e]);
        const int32_t id = zolv::newCallId();
        ok = ok && id >= 4096 && id <= 268431359;
      }
      std::lock_guard<std::mutex> guard(resultLock);
      inRange = inRange && ok;
    });
  }
  for (std::thread& t : engines) t.join();
  if (!inRange) std::printf("a call id fell outside 4096..268431359\n");
  return inRange ? 0 : 1;
}
