#include "ipc/channel/pipe_endpoint.h"

namespace zolv {
namespace {
// How long the worker waits before it tries again to write to a pipe that no peer
// has opened yet.
constexpr DWORD kListeningRetryMs = 20;
}  // namespace

IPC::IPC(const std::wstring& name)
    : name_(name.substr(0, kMaxNameLength)),
      assembler_([this](const char* bytes, size_t length) { onMessage(bytes, length); }) {}

IPC::~IPC() = default;

bool IPC::send(const void* bytes, size_t length) {
  if (length == 0 || length > size_t(kMaxMessageLength) || bytes == nullptr) return false;
  if (!writable_ || closed_) return false;
  // A peer that does not read what it is sent leaves it queued here: refuse more.
  if (!queueHasRoom(queued(), length)) return false;
  const int32_t id = ids_.next();
  return cutMessage(id, bytes, length, [this](SendPacketPtr p) { return postPacket(std::move(p)); });
}

void IPC::close() {
  closed_ = true;
  stopEvent_.set();
  stop();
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
