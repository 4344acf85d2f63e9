#pragma once
// Joins the packets read from a pipe into whole messages. The headers come from another
// process, so every field is checked before it is used; a packet that breaks a rule is
// dropped together with the message it names. No Windows header: fuzzed natively.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ipc/wire/kept_blocks.h"
#include "ipc/wire/packet.h"

namespace zolv {

// Bytes that unfinished messages may hold at once, so that a peer opening many large
// messages cannot exhaust memory.
constexpr int64_t kMaxPendingBytes = 2 * int64_t(kMaxMessageLength);

enum class PacketVerdict {
  kDelivered,       // completed a message, which was handed on
  kPending,         // stored; its message is still missing chunks
  kBadMessageId,    // id below 1
  kBadTotal,        // total below 1 or above the limit
  kBadChunkLength,  // not 1..4096, or not what the total and offset leave for this chunk
  kBadChunkCount,   // not the count the total needs
  kBadChunkIndex,   // outside 0..count-1
  kBadByteOffset,   // not index * 4096
  kTotalChanged,    // another total than the earlier chunks of this id announced
  kDuplicateChunk,  // this chunk of the message arrived before
  kPendingLimit,    // unfinished messages already hold kMaxPendingBytes
};

inline bool isBad(PacketVerdict v) { return v != PacketVerdict::kDelivered && v != PacketVerdict::kPending; }

// One message under re-assembly.
struct _CACHEDATA {
  int32_t totalLength = 0;
  int32_t received = 0;
  // At least totalLength bytes: zeroed when fresh, left as they were when the last
  // message's buffer is reused (the chunks cover the whole message before delivery).
  std::unique_ptr<char[]> buffer;
  size_t capacity = 0;
  std::vector<bool> chunks;  // which chunk indexes have arrived
};

// Collects the byte stream of the pipe into whole packets.
struct _IPC_MESSAGE_ITEM {
  virtual ~_IPC_MESSAGE_ITEM() = default;

  unsigned char buffer[kPacketSize] = {};
  int32_t filled = 0;
  const int32_t capacity = kPacketSize;
};

// Used on one thread only (a reading endpoint's read thread); no lock.
class PacketAssembler {
 public:
  // Called with every whole message; the bytes are valid during the call only.
  using Deliver = std::function<void(const char* bytes, size_t length)>;

  explicit PacketAssembler(Deliver deliver, int32_t maxMessageLength = kMaxMessageLength,
                           int64_t maxPendingBytes = kMaxPendingBytes);

  // Bytes as read from the pipe, split anywhere; every full packet goes to onPacket.
  void onBytes(const void* bytes, size_t length);
  PacketVerdict onPacket(const unsigned char* packet);
  // The reader saw a pipe message end. Each pipe message is one packet, so bytes still
  // short of a packet here came from a write of another size: they are dropped, and the
  // next message starts a packet again instead of every later packet being misread.
  void endOfPipeMessage();

  size_t pendingMessages() const { return pending_.size(); }
  int64_t pendingBytes() const { return pendingBytes_; }
  uint64_t badPackets() const { return badPackets_; }

 private:
  PacketVerdict check(const PacketHeader& h) const;
  PacketVerdict reject(int32_t messageId, PacketVerdict why);
  void drop(std::map<int32_t, std::unique_ptr<_CACHEDATA>>::iterator it);

  Deliver deliver_;
  const int32_t maxMessageLength_;
  const int64_t maxPendingBytes_;
  _IPC_MESSAGE_ITEM item_;
  std::map<int32_t, std::unique_ptr<_CACHEDATA>> pending_;
  // The buffer of the last message delivered, for the next one that fits it, up to
  // kMaxKeptBytes: a fresh big buffer costs far more in page faults than the copy.
  std::unique_ptr<char[]> spare_;
  size_t spareCapacity_ = 0;
  int64_t pendingBytes_ = 0;
  uint64_t badPackets_ = 0;
};

}  // namespace zolv
