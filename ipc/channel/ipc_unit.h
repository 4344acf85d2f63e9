#pragma once
// zolv::IPCUnit: one duplex channel to one peer process: a writing endpoint on the pipe
// this process creates (first name) and a reading endpoint on the pipe the peer creates
// (second name). In the host the first name is the "srv" name; in a page process the
// "cli" name.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ipc/channel/pipe_client.h"
#include "ipc/channel/pipe_srv.h"

namespace zolv {

class IPCUnit {
 public:
  // Runs on the unit's read thread when the peer's pipe breaks, before the unit leaves
  // ipcManager. It may release the unit.
  using OnClosed = std::function<void(int32_t unitId)>;

  // Takes the next unit id and starts both endpoints (four threads).
  // `check` decides who may serve the peer's pipe (IPCPipeClient::ServerCheck).
  IPCUnit(const std::wstring& firstName, const std::wstring& secondName, IPCPipeClient::ServerCheck check = nullptr);
  // Closes the unit. May run on the unit's own read thread (from the on-closed path).
  virtual ~IPCUnit();
  IPCUnit(const IPCUnit&) = delete;
  IPCUnit& operator=(const IPCUnit&) = delete;

  int32_t id() const { return id_; }
  const std::wstring& firstName() const { return writer_->name(); }
  const std::wstring& secondName() const { return reader_->name(); }

  // Any thread: queues one message for the peer (the writing endpoint's send).
  bool send(const void* bytes, size_t length) { return writer_->send(bytes, length); }
  // Any thread: where every whole message from the peer goes, on the read thread.
  void setOnMessage(IPCPipeClient::OnMessage onMessage) { reader_->setOnMessage(std::move(onMessage)); }
  void setOnClosed(OnClosed onClosed);

  // Stops the four threads and closes both pipes; afterwards no callback runs and every
  // send answers false. Any thread (also a callback of this unit); idempotent.
  void close();
  // Closes the unit as close() does, then tells its owner through the on-closed callback,
  // as a broken pipe would, so that calls waiting on it end. Not from this unit's own
  // callbacks.
  void closeAndNotify();
  // Whether the peer's pipe has broken; from then on every send answers false.
  bool peerClosed() const { return peerClosed_; }

  IPCPipeSrv& writer() { return *writer_; }
  IPCPipeClient& reader() { return *reader_; }

 private:
  // Read thread: the reading endpoint's on-closed callback.
  void onClientClosed();

  const int32_t id_;
  // Built before the endpoints: the read thread may reach onClientClosed while the
  // constructor still runs.
  std::atomic<bool> peerClosed_{false};
  std::mutex onClosedLock_;
  std::shared_ptr<const OnClosed> onClosed_;
  std::shared_ptr<IPCPipeSrv> writer_;
  std::shared_ptr<IPCPipeClient> reader_;
};

}  // namespace zolv
