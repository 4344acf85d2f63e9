#pragma once
// zolv::IPC: one end of a channel pipe. It holds the packet logic of both directions:
// sending cuts a message into packets that the queue worker writes; receiving joins the
// packets read from the pipe and hands every whole message to onMessage.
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

  // Any thread. Queues the message's packets; the worker writes them later. False for an
  // empty or oversized message, when nothing can be written any more (the pipe was
  // not created, the peer has gone, or the endpoint is closed), and when the peer has
  // left kMaxQueuedPackets unread.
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
  bool process(const SendPacketPtr& packet) override { return writePacket(packet); }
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
  Event writeDone_{Event::kManual};  // worker thread's overlapped writes
  PacketAssembler assembler_;
  MessageIdCounter ids_;
};

}  // namespace zolv
