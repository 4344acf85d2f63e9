// The engine's own host<->page link: whole messages (a type byte and fields, see
// messages.h) over a pair of byte-mode pipes with a 32-bit length before each
// message, or handed across directly when the page side runs inside the host.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

namespace yrq {

typedef std::vector<uint8_t> Bytes;

class Link {
 public:
  typedef std::function<void(Bytes)> OnMessage;
  typedef std::function<void()> OnBroken;
  virtual ~Link() {}
  // Any thread; messages from one thread keep their order.
  virtual bool send(const Bytes& message) = 0;
  // Stops receiving; the broken notice is not given after close().
  virtual void close() = 0;
};

// Host side: creates the pipe pair under `base`, starts the page process with
// `launch` (its process handle, null on failure) and waits, bounded, for it to open
// the pair. Empty when it does not; `process` is then still set when it started.
std::unique_ptr<Link> createHostPipeLink(const std::wstring& base, std::function<HANDLE()> launch,
                                         Link::OnMessage onMessage, Link::OnBroken onBroken, HANDLE& process);
// Page process side: opens the pair the host created.
std::unique_ptr<Link> openPagePipeLink(const std::wstring& base, Link::OnMessage onMessage, Link::OnBroken onBroken);
// Both ends of an in-process link; messages are handed to the other end's
// receiver on the sending thread.
void createInProcessLinks(std::unique_ptr<Link>& hostEnd, Link::OnMessage hostReceive, std::unique_ptr<Link>& pageEnd,
                          Link::OnMessage pageReceive);

std::wstring pipeNameBase(DWORD hostPid, int number);

}  // namespace yrq
