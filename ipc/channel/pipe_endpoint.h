#pragma once
// zolv::IPC: one end of a channel pipe. It holds the packet logic of both directions:
// sending cuts a message into packets and writes them; receiving joins the packets read
// from the pipe and hands every whole message to onMessage.
//
// Writing: while nothing waits in the queue and the worker has nothing in flight, the
// sender's own thread writes its packets, under the send lock, so there is one writer at
// a time and packets leave in order. A full pipe gets a millisecond to take a packet; a
// packet that it does not take by then (or that finds the peer not there yet) is taken
// back and queued with the rest of the message, and later senders queue too until the
// worker has written all of it. So a sender never waits long for a peer and leaves no
// write of its own behind, and either way the same packets leave in the same order, one
// pipe message each.
//
// Endpoints are shared objects: every thread of an endpoint holds a share of it while it
// runs, and close() ends those threads, so no thread ever touches a freed endpoint.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "ipc/channel/data_process_queue.h"
#include "ipc/wire/packet.h"
#include "ipc/wire/packet_assembler.h"
#include "ipc/channel/win_handle.h"

namespace zolv {

class IPC : public CDataProcessQueue<_SENDPACKET> {
 public:
  static constexpr size_t kMaxNameLength = 63;
  static constexpr uint32_t kPacketPriority = 9;
  static constexpr DWORD kPipeBufferSize = 8192;
  static constexpr DWORD kReadBufferSize = 8192;

  ~IPC() override;

  // The pipe name, cut to kMaxNameLength units.
  const std::wstring& name() const { return name_; }

  // Any thread. Writes the message's packets or queues them for the worker; waits for
  // the peer a millisecond at most. False for an empty or oversized message, when
  // nothing can be written any more (the pipe was not created, the peer has gone, or the
  // endpoint is closed), and when the peer has left kMaxQueuedPackets unread. A write
  // that fails once the message was accepted is not reported, as for the worker's.
  virtual bool send(const void* bytes, size_t length);

  // Set once the pipe joins the two ends: the peer opened this endpoint's pipe, or this
  // endpoint opened the peer's. Manual-reset; for waits of callers that need the peer.
  HANDLE connectedEvent() const { return peerConnected_.get(); }
  // Set once close() has begun. Manual-reset.
  HANDLE closedEvent() const { return stopEvent_.get(); }

  // Ends this endpoint's threads and waits for them (except for the calling thread when
  // it is one of them, which ends as soon as it returns); idempotent, any thread.
  virtual void close();

 protected:
  explicit IPC(const std::wstring& name);

  bool postPacket(SendPacketPtr packet) { return postData(kPacketPriority, std::move(packet)); }

  // Worker thread.
  bool process(const SendPacketPtr& packet) override;
  virtual bool writePacket(const SendPacketPtr& packet);
  // Worker thread, while the peer has not opened the pipe: waits before the next try.
  // True when the endpoint was closed meanwhile.
  bool waitForPeer();

  // Read thread.
  virtual void onBytes(const void* bytes, size_t length) { assembler_.onBytes(bytes, length); }
  // A read ended a pipe message; see PacketAssembler::endOfPipeMessage.
  void onPipeMessageEnd() { assembler_.endOfPipeMessage(); }
  virtual PacketVerdict onPacket(const unsigned char* packet) { return assembler_.onPacket(packet); }
  virtual void onMessage(const char* bytes, size_t length) = 0;

  // Completes an overlapped operation that was started on `handle` (`started` is what
  // the call answered), waiting for it or for the stop event. On stop it cancels the
  // operation and waits for the cancel, so `ov` may go as soon as this returns.
  // Answers ERROR_SUCCESS or the error, ERROR_OPERATION_ABORTED when stopped.
  DWORD finishIo(HANDLE handle, OVERLAPPED& ov, BOOL started, DWORD* transferred);

  std::wstring name_;
  ScopedHandle writeHandle_;  // the pipe a writing endpoint creates
  ScopedHandle readHandle_;   // the pipe a reading endpoint opens
  // close() sets closed_ and then the stop event: loops test the flag (reading an
  // event's state is a kernel call), waits include the event.
  Event stopEvent_{Event::kManual};
  Event peerConnected_{Event::kManual};
  std::atomic<bool> writable_{false};
  std::atomic<bool> closed_{false};

 private:
  enum class DirectWrite { kWritten, kDropped, kHandOver };
  // Sender thread, under sendLock_: one packet written at once, dropped (the peer has
  // gone or the endpoint is closing), or not written at all and left to the worker.
  DirectWrite writeDirect(const SendPacketPtr& packet);

  Event writeDone_{Event::kManual};   // the worker's overlapped writes
  Event directDone_{Event::kManual};  // the senders' overlapped writes, one at a time
  // The send lock: a sender holds it for the whole of its message, so message ids,
  // direct writes and posts to the queue keep one order.
  CriticalSection sendLock_;
  // Under sendLock_: packets posted to the worker and not yet written by it. Senders
  // write themselves only while this is 0, when the worker writes nothing.
  size_t workerPackets_ = 0;
  PacketAssembler assembler_;
  MessageIdCounter ids_;
};

}  // namespace zolv
