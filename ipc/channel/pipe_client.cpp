#include "ipc/channel/pipe_client.h"

#include <cstdio>

namespace zolv {
namespace {
// How long the read thread waits before it looks for the peer's pipe again.
constexpr DWORD kPeerPollMs = 10;
}  // namespace

std::shared_ptr<IPCPipeClient> IPCPipeClient::create(const std::wstring& peerName, OnClosed onClosed,
                                                     HANDLE peerArrived, ServerCheck check) {
  std::shared_ptr<IPCPipeClient> endpoint(new IPCPipeClient(peerName));
  endpoint->peerArrived_ = peerArrived;
  if (onClosed) endpoint->onClosed_ = std::make_shared<const OnClosed>(std::move(onClosed));
  endpoint->check_ = std::move(check);
  endpoint->startWorker(endpoint);
  endpoint->reader_.start([endpoint] { endpoint->readThread(); });
  return endpoint;
}

IPCPipeClient::IPCPipeClient(const std::wstring& peerName) : IPC(peerName) {}

IPCPipeClient::~IPCPipeClient() { close(); }

void IPCPipeClient::setOnMessage(OnMessage onMessage) {
  auto next = onMessage ? std::make_shared<const OnMessage>(std::move(onMessage)) : nullptr;
  std::lock_guard<std::mutex> guard(callbackLock_);
  onMessage_ = std::move(next);
}

void IPCPipeClient::close() {
  std::shared_ptr<const OnMessage> message;
  std::shared_ptr<const OnClosed> closed;
  {
    std::lock_guard<std::mutex> guard(callbackLock_);
    message.swap(onMessage_);
    closed.swap(onClosed_);
  }
  IPC::close();
  // Called from a callback: the read thread sees the flag when the callback returns; a
  // closer on another thread, or the destructor, joins it and closes the pipe.
  if (readThreadId_ == ::GetCurrentThreadId()) return;
  std::lock_guard<CriticalSection> guard(closeLock_);
  reader_.join();
  readHandle_.reset();
}

void IPCPipeClient::onMessage(const char* bytes, size_t length) {
  std::shared_ptr<const OnMessage> callback;
  {
    std::lock_guard<std::mutex> guard(callbackLock_);
    callback = onMessage_;
  }
  if (callback) (*callback)(bytes, length);
}

bool IPCPipeClient::openPeer() {
  while (!closed_) {
    if (::WaitNamedPipeW(name_.c_str(), NMPWAIT_USE_DEFAULT_WAIT)) {
      // Identification level only: the pipe's creator may learn who we are but cannot
      // act as us.
      readHandle_.reset(::CreateFileW(name_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
      if (!readHandle_.valid()) return false;
      if (check_ && !servedByPeer()) return false;
      DWORD mode = PIPE_READMODE_MESSAGE;
      return ::SetNamedPipeHandleState(readHandle_.get(), &mode, nullptr, nullptr) != FALSE;
    }
    // Looked for again after the poll time, or at once when the peer's arrival shows
    // (once: the event stays set).
    const HANDLE waits[] = {stopEvent_.get(), peerArrived_};
    const DWORD woken = ::WaitForMultipleObjects(peerArrived_ ? 2 : 1, waits, FALSE, kPeerPollMs);
    if (woken == WAIT_OBJECT_0) break;
    if (woken == WAIT_OBJECT_0 + 1) peerArrived_ = nullptr;
  }
  return false;
}

bool IPCPipeClient::servedByPeer() {
  ULONG server = 0;
  if (::GetNamedPipeServerProcessId(readHandle_.get(), &server) && check_(server)) return true;
  wchar_t line[160] = {};
  _snwprintf_s(line, _countof(line), _TRUNCATE,
               L"tessark: channel pipe %ls is served by process %lu, not by the peer: closed\n", name_.c_str(),
               static_cast<unsigned long>(server));
  ::OutputDebugStringW(line);
  readHandle_.reset();
  refused_ = true;
  return false;
}

void IPCPipeClient::readThread() {
  readThreadId_ = ::GetCurrentThreadId();
  if (!openPeer()) {
    // Opening the peer's pipe failed, or close() ended the wait: no on-closed callback.
    if (!refused_) return;
    // A pipe served by someone else: the channel fails as if the pipe had broken, and
    // waits for its peer end at once.
    closed_ = true;
    stopEvent_.set();
    runOnClosed();
    return;
  }
  connected_ = true;
  peerConnected_.set();
  for (;;) {
    OVERLAPPED ov = {};
    ov.hEvent = readDone_.get();
    DWORD read = 0;
    const BOOL started = ::ReadFile(readHandle_.get(), readBuffer_, sizeof readBuffer_, nullptr, &ov);
    const DWORD error = finishIo(readHandle_.get(), ov, started, &read);
    if (error == ERROR_OPERATION_ABORTED || closed_) return;  // closed by our side
    if ((error != ERROR_SUCCESS && error != ERROR_MORE_DATA) || read == 0) break;
    onBytes(readBuffer_, read);
    // Every pipe message is one packet: a read that ends a message ends a packet too.
    if (error == ERROR_SUCCESS) onPipeMessageEnd();
    if (closed_) return;  // a callback closed this endpoint
  }
  runOnClosed();
}

void IPCPipeClient::runOnClosed() {
  std::shared_ptr<const OnClosed> callback;
  {
    std::lock_guard<std::mutex> guard(callbackLock_);
    callback = onClosed_;
  }
  // The callback may release the unit and close this endpoint; the share that this
  // thread holds keeps the endpoint itself alive until the thread ends.
  if (callback) (*callback)();
}

}  // namespace zolv
