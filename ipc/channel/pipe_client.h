#pragma once
// zolv::IPCPipeClient: the reading endpoint. Its read thread waits for the peer's pipe,
// opens it, reads packets, joins them and hands every whole message to the on-message
// callback; when the pipe breaks it calls the on-closed callback.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ipc/channel/pipe_endpoint.h"
#include "ipc/channel/win_thread.h"

namespace zolv {

class IPCPipeClient : public IPC {
 public:
  // Both run on the read thread. The bytes are valid during the call only.
  using OnMessage = std::function<void(const char* bytes, size_t length)>;
  using OnClosed = std::function<void()>;
  // Read thread: whether the process that serves the opened pipe may be this channel's
  // peer. A pipe it refuses is closed and the endpoint ends as if the pipe had broken.
  using ServerCheck = std::function<bool(unsigned long serverProcessId)>;

  // Starts the idle worker and the read thread; `onClosed` and `check` are in place
  // before the read thread starts. `peerArrived` (optional, a manual-reset event that
  // outlives the endpoint) cuts one wait between looks for the peer's pipe short: the
  // unit passes its writing end's connect event, set once the peer has opened our pipe,
  // which the peer does after it has made its own. Without a check any server is accepted.
  static std::shared_ptr<IPCPipeClient> create(const std::wstring& peerName, OnClosed onClosed,
                                               HANDLE peerArrived = nullptr, ServerCheck check = nullptr);
  ~IPCPipeClient() override;

  // Any thread. A message that arrives while none is set is dropped.
  void setOnMessage(OnMessage onMessage);
  // Also clears both callbacks: once close() has returned neither runs again (except
  // the one close() was called from). Any number of threads may close at once.
  void close() override;
  bool connected() const { return connected_; }
  // Whether the pipe was opened and refused by the server check.
  bool refused() const { return refused_; }

 protected:
  void onMessage(const char* bytes, size_t length) override;

 private:
  explicit IPCPipeClient(const std::wstring& peerName);
  // Read thread.
  void readThread();
  bool openPeer();
  // Read thread, the pipe just opened: asks the server check; a refused pipe is closed
  // and noted in the debug log.
  bool servedByPeer();
  void runOnClosed();

  std::mutex callbackLock_;  // the two callbacks
  std::shared_ptr<const OnMessage> onMessage_;
  std::shared_ptr<const OnClosed> onClosed_;
  std::atomic<bool> connected_{false};
  std::atomic<bool> refused_{false};
  ServerCheck check_;
  std::atomic<DWORD> readThreadId_{0};
  // Joining the read thread and closing the pipe, between closers. A critical section:
  // a std::mutex keeps the kernel event of its first contention for ever.
  CriticalSection closeLock_;
  HANDLE peerArrived_ = nullptr;
  Event readDone_{Event::kManual};
  char readBuffer_[kReadBufferSize];
  Thread reader_;
};

}  // namespace zolv
