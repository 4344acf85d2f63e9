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

  // Starts the idle worker and the read thread; `onClosed` is in place before the read
  // thread starts. `peerArrived` (optional, a manual-reset event that outlives the
  // endpoint) cuts one wait between looks for the peer's pipe short: the unit passes its
  // writing end's connect event, set once the peer has opened our pipe, which the peer
  // does after it has made its own.
  static std::shared_ptr<IPCPipeClient> create(const std::wstring& peerName, OnClosed onClosed,
                                               HANDLE peerArrived = nullptr);
  ~IPCPipeClient() override;

  // Any thread. A message that arrives while none is set is dropped.
  void setOnMessage(OnMessage onMessage);
  // Also clears both callbacks: once close() has returned neither runs again (except
  // the one close() was called from).
  void close() override;
  bool connected() const { return connected_; }

 protected:
  void onMessage(const char* bytes, size_t length) override;

 private:
  explicit IPCPipeClient(const std::wstring& peerName);
  // Read thread.
  void readThread();
  bool openPeer();

  std::mutex callbackLock_;  // the two callbacks
  std::shared_ptr<const OnMessage> onMessage_;
  std::shared_ptr<const OnClosed> onClosed_;
  std::atomic<bool> connected_{false};
  HANDLE peerArrived_ = nullptr;
  Event readDone_{Event::kManual};
  char readBuffer_[kReadBufferSize];
  Thread reader_;
};

}  // namespace zolv
