// The peer process of the channel tests: opens the other end of a channel (names in
// the order its own unit uses them), echoes every stream message, sends two streams of
// its own from two threads when asked, and exits when the channel closes. The exit code
// counts the sends that failed.
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ipc/channel/ipc_manager.h"
#include "channel_messages.h"

namespace {
constexpr DWORD kLifetimeMs = 60000;  // a peer left behind by a failed test ends by itself

std::wstring widen(const char* s) { return std::wstring(s, s + strlen(s)); }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 100;
  std::atomic<int> failures{0};
  std::vector<std::thread> senders;
  zolv::Event closed(zolv::Event::kManual);

  std::shared_ptr<zolv::IPCUnit> unit = ipcManager.createUnit(widen(argv[1]), widen(argv[2]));
  zolv::IPCUnit* channel = unit.get();
  // Read thread of the unit; the unit outlives it (main holds a share).
  unit->setOnMessage([&](const char* bytes, size_t length) {
    if (length == 1 && bytes[0] == channel_test::kBurst) {
      for (char tag : channel_test::kPeerTags) {
        senders.emplace_back([&, tag] {
          for (int seq = 0; seq < channel_test::kStreamLength; ++seq) {
            const std::string m = channel_test::streamMessage(tag, seq);
            if (!channel->send(m.data(), m.size())) ++failures;
          }
        });
      }
      return;
    }
    if (!channel->send(bytes, length)) ++failures;
  });
  unit->setOnClosed([&](int32_t) { closed.set(); });

  const bool ended = closed.wait(kLifetimeMs);
  for (auto& t : senders) t.join();
  // Waits for the read thread to leave its on-closed path before the unit goes.
  unit->close();
  unit.reset();
  return ended ? failures.load() : 200;
}
