#include "ipc/channel/pipe_srv.h"

namespace zolv {

std::shared_ptr<IPCPipeSrv> IPCPipeSrv::create(const std::wstring& name) {
  std::shared_ptr<IPCPipeSrv> endpoint(new IPCPipeSrv(name));
  endpoint->startWorker(endpoint);
  if (endpoint->created_) endpoint->listener_.start([endpoint] { endpoint->listenThread(); });
  return endpoint;
}

IPCPipeSrv::IPCPipeSrv(const std::wstring& name) : IPC(name) {
  // First instance only: a pipe of that name made by anyone else makes this fail
  // rather than share the name. Remote clients are refused; there is one peer.
  writeHandle_.reset(
      ::CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                         PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                         kPipeBufferSize, kPipeBufferSize, 0, nullptr));
  created_ = writeHandle_.valid();
  writable_ = created_;
}

IPCPipeSrv::~IPCPipeSrv() { close(); }

void IPCPipeSrv::close() {
  IPC::close();
  std::lock_guard<CriticalSection> guard(closeLock_);
  listener_.join();
  // Both threads are gone: nobody uses the pipe any more.
  writable_ = false;
  writeHandle_.reset();
}

void IPCPipeSrv::listenThread() {
  OVERLAPPED ov = {};
  ov.hEvent = connectEvent_.get();
  connectEvent_.reset();
  const BOOL started = ::ConnectNamedPipe(writeHandle_.get(), &ov);
  if (!started && ::GetLastError() == ERROR_PIPE_CONNECTED) {
    connected_ = true;
    peerConnected_.set();
    return;
  }
  DWORD unused = 0;
  const DWORD error = finishIo(writeHandle_.get(), ov, started, &unused);
  if (error == ERROR_SUCCESS) {
    connected_ = true;
    peerConnected_.set();
  } else if (error != ERROR_OPERATION_ABORTED) {
    ::DisconnectNamedPipe(writeHandle_.get());
  }
}

}  // namespace zolv
