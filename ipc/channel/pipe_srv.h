#pragma once
// zolv::IPCPipeSrv: the writing endpoint. It creates its pipe (message mode, one local
// peer) while it is made, so the handle exists before anything can be written; a listen
// thread waits for the peer to connect and the queue worker writes the packets.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "ipc/channel/pipe_endpoint.h"
#include "ipc/channel/win_thread.h"

namespace zolv {

class IPCPipeSrv : public IPC {
 public:
  // Creates the pipe and starts the worker and the listen thread.
  static std::shared_ptr<IPCPipeSrv> create(const std::wstring& name);
  ~IPCPipeSrv() override;

  // Any number of threads may close at once.
  void close() override;
  // Whether the pipe was created (false e.g. when another process holds the name).
  bool created() const { return created_; }
  bool connected() const { return connected_; }

 protected:
  // A writing endpoint never reads.
  void onMessage(const char*, size_t) override {}

 private:
  explicit IPCPipeSrv(const std::wstring& name);
  // Listen thread: waits for the peer to open the pipe, or for close().
  void listenThread();

  bool created_ = false;
  std::atomic<bool> connected_{false};
  Event connectEvent_{Event::kManual, true};
  // Joining the listen thread and closing the pipe, between closers (a critical section,
  // as in IPCPipeClient).
  CriticalSection closeLock_;
  Thread listener_;
};

}  // namespace zolv
