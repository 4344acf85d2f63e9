#include "ipc/channel/pipe_endpoint.h"

namespace zolv {
namespace {
// How long the worker waits before it tries again to write to a pipe that no peer
// has opened yet.
constexpr DWORD kListeningRetryMs = 20;
// How long a sender waits for a full pipe to take its packet before it leaves the
// packet to the worker.
constexpr DWORD kDirectWriteWaitMs = 1;
}  // namespace

IPC::IPC(const std::wstring& name)
    : name_(name.substr(0, kMaxNameLength)),
      assembler_([this](const char* bytes, size_t length) { onMessage(bytes, length); }) {}

IPC::~IPC() = default;

bool IPC::send(const void* bytes, size_t length) {
  if (length == 0 || length > size_t(kMaxMessageLength) || bytes == nullptr) return false;
  if (!writable_ || closed_) return false;
  std::lock_guard<CriticalSection> guard(sendLock_);
  // A peer that does not read what it is sent leaves it queued here: refuse more.
  if (!queueHasRoom(queued(), length)) return false;
  const int32_t id = ids_.next();
  bool direct = workerPackets_ == 0;
  return cutMessage(id, bytes, length, [this, &direct](SendPacketPtr p) {
    if (direct) {
      const DirectWrite written = writeDirect(p);
      if (written != DirectWrite::kHandOver) return true;  // a dropped packet is not reported
      direct = false;
    }
    // From the first packet the pipe did not take, the rest of the message queues.
    if (!postPacket(std::move(p))) return false;
    ++workerPackets_;
    return true;
  });
}

IPC::DirectWrite IPC::writeDirect(const SendPacketPtr& packet) {
  if (!writable_ || closed_) return DirectWrite::kDropped;
  OVERLAPPED ov = {};
  ov.hEvent = directDone_.get();
  DWORD written = 0;
  DWORD error = ERROR_SUCCESS;
  if (!::WriteFile(writeHandle_.get(), packet->bytes.data(), kPacketSize, nullptr, &ov)) {
    error = ::GetLastError();
    if (error == ERROR_PIPE_LISTENING) return DirectWrite::kHandOver;  // the worker waits for the peer
    if (error == ERROR_IO_PENDING) {
      // The pipe is full: a reader that reads makes room at once. One that does not is
      // left to the worker; the write is taken back rather than left behind (a thread's
      // pending writes may be cancelled when it ends). The reader takes whole packets,
      // so the cancel leaves all of the packet written or none of it.
      const HANDLE waits[] = {directDone_.get(), stopEvent_.get()};
      if (::WaitForMultipleObjects(2, waits, FALSE, kDirectWriteWaitMs) != WAIT_OBJECT_0)
        ::CancelIoEx(writeHandle_.get(), &ov);
      error = ::GetOverlappedResult(writeHandle_.get(), &ov, &written, TRUE) ? ERROR_SUCCESS : ::GetLastError();
      if (error == ERROR_OPERATION_ABORTED && written == 0)
        return closed_ ? DirectWrite::kDropped : DirectWrite::kHandOver;
    }
  } else if (!::GetOverlappedResult(writeHandle_.get(), &ov, &written, FALSE)) {
    error = ::GetLastError();  // done at once: the count is in the record, no wait
  }
  if (error == ERROR_SUCCESS && written == DWORD(kPacketSize)) return DirectWrite::kWritten;
  if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) writable_ = false;
  return DirectWrite::kDropped;
}

bool IPC::process(const SendPacketPtr& packet) {
  const bool ok = writePacket(packet);
  std::lock_guard<CriticalSection> guard(sendLock_);
  --workerPackets_;
  return ok;
}

void IPC::close() {
  closed_ = true;
  stopEvent_.set();
  stop();
  // A sender that is writing has the lock; those after it see closed_. Once this has
  // passed, nobody writes to the pipe any more and its handle may go.
  std::lock_guard<CriticalSection> guard(sendLock_);
}

DWORD IPC::finishIo(HANDLE handle, OVERLAPPED& ov, BOOL started, DWORD* transferred) {
  *transferred = 0;
  if (!started) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) return error;
    if (error == ERROR_IO_PENDING) {
      const HANDLE waits[] = {ov.hEvent, stopEvent_.get()};
      if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        ::CancelIoEx(handle, &ov);
        ::GetOverlappedResult(handle, &ov, transferred, TRUE);
        return ERROR_OPERATION_ABORTED;
      }
    }
  }
  if (!::GetOverlappedResult(handle, &ov, transferred, TRUE)) return ::GetLastError();
  return ERROR_SUCCESS;
}

bool IPC::waitForPeer() {
  // Tried again when the peer connects, and at the latest after the retry time.
  const bool connectedBefore = peerConnected_.isSet();
  const HANDLE waits[] = {stopEvent_.get(), peerConnected_.get()};
  return ::WaitForMultipleObjects(connectedBefore ? 1 : 2, waits, FALSE, kListeningRetryMs) == WAIT_OBJECT_0;
}

bool IPC::writePacket(const SendPacketPtr& packet) {
  const unsigned char* next = packet->bytes.data();
  DWORD left = kPacketSize;
  while (left > 0) {
    if (!writable_ || closed_) return false;
    OVERLAPPED ov = {};
    ov.hEvent = writeDone_.get();
    DWORD written = 0;
    const BOOL started = ::WriteFile(writeHandle_.get(), next, left, nullptr, &ov);
    const DWORD error = finishIo(writeHandle_.get(), ov, started, &written);
    if (error != ERROR_SUCCESS) {
      if (error == ERROR_PIPE_LISTENING) {  // the peer has not opened the pipe yet
        if (waitForPeer()) return false;
        continue;
      }
      // The peer has gone: nothing written to this pipe can arrive any more.
      if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) writable_ = false;
      return false;
    }
    next += written;
    left -= written;
  }
  return true;
}

}  // namespace zolv
