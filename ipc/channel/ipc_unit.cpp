#include "ipc/channel/ipc_unit.h"

#include "ipc/channel/ipc_manager.h"

namespace zolv {
namespace {
// Ids start at 1 and are never reused within a process.
std::atomic<int32_t> unitIdCounter{0};
}  // namespace

IPCUnit::IPCUnit(const std::wstring& firstName, const std::wstring& secondName, IPCPipeClient::ServerCheck check)
    : id_(++unitIdCounter),
      writer_(IPCPipeSrv::create(firstName)),
      // The reading endpoint's threads and callbacks end in close(), which the
      // destructor calls, so the raw `this` never outlives the unit.
      reader_(IPCPipeClient::create(
          secondName, [this] { onClientClosed(); }, writer_->connectedEvent(), std::move(check))) {}

IPCUnit::~IPCUnit() { close(); }

void IPCUnit::setOnClosed(OnClosed onClosed) {
  auto next = onClosed ? std::make_shared<const OnClosed>(std::move(onClosed)) : nullptr;
  std::lock_guard<std::mutex> guard(onClosedLock_);
  onClosed_ = std::move(next);
}

void IPCUnit::close() {
  {
    std::lock_guard<std::mutex> guard(onClosedLock_);
    onClosed_.reset();
  }
  reader_->close();
  writer_->close();
}

void IPCUnit::closeAndNotify() {
  std::shared_ptr<const OnClosed> callback;
  {
    std::lock_guard<std::mutex> guard(onClosedLock_);
    callback = std::move(onClosed_);
  }
  reader_->close();
  writer_->close();
  if (callback) (*callback)(id_);
}

void IPCUnit::onClientClosed() {
  peerClosed_ = true;
  // The peer has gone: packets still queued for it can never arrive, and later sends
  // answer false at once instead of queueing for nobody.
  writer_->close();
  std::shared_ptr<const OnClosed> callback;
  {
    std::lock_guard<std::mutex> guard(onClosedLock_);
    callback = onClosed_;
  }
  const int32_t id = id_;
  if (callback) (*callback)(id);
  // Nothing arrives any more: let go of what the callbacks hold (the call engine).
  setOnClosed(nullptr);
  reader_->setOnMessage(nullptr);
  // This may destroy the unit (the registry held the last share): touch nothing after.
  ipcManager.removeUnit(id);
}

}  // namespace zolv
