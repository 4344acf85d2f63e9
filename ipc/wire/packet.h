#pragma once
// The channel packet: every pipe write and read is one fixed 4120-byte packet, six
// little-endian 32-bit header fields and 4096 data bytes. No Windows header.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace zolv {

constexpr int32_t kPacketSize = 4120;
constexpr int32_t kChunkData = 4096;
constexpr int32_t kPacketHeaderSize = kPacketSize - kChunkData;
// Message ids run 1 .. kMaxMessageId and then start again at 1.
constexpr int32_t kMaxMessageId = 2147483647;
// The largest message a reader accepts (and a writer sends); a peer's header claiming
// more is refused before anything is allocated for it.
constexpr int32_t kMaxMessageLength = 64 * 1024 * 1024;

// Packets a writing endpoint keeps queued for its peer at most: room for the largest
// message and then some. A peer that stops reading (while it keeps asking) cannot make
// the writer hold more than this for it.
constexpr size_t kMaxQueuedPackets = size_t(kMaxMessageLength / kChunkData) + 4096;

struct PacketHeader {
  int32_t messageId = 0;
  int32_t totalLength = 0;
  int32_t chunkLength = 0;
  int32_t chunkCount = 0;
  int32_t chunkIndex = 0;
  int32_t byteOffset = 0;
};
static_assert(sizeof(PacketHeader) == kPacketHeaderSize, "six 32-bit fields");

// Packets needed for a message of `length` bytes.
inline int32_t chunkCountFor(int32_t length) { return (length + kChunkData - 1) / kChunkData; }

// One packet as it travels. Built zeroed, so data bytes past the chunk are zeros.
struct _SENDPACKET {
  std::array<unsigned char, kPacketSize> bytes{};

  unsigned char* data() { return bytes.data() + kPacketHeaderSize; }
  const unsigned char* data() const { return bytes.data() + kPacketHeaderSize; }
};
using SendPacketPtr = std::shared_ptr<_SENDPACKET>;

// Header fields from and to the wire (little-endian whatever the host's order).
PacketHeader readPacketHeader(const unsigned char* packet);
void writePacketHeader(const PacketHeader& header, unsigned char* packet);

// Hands out message ids 1 .. kMaxMessageId, then 1 again; any thread.
class MessageIdCounter {
 public:
  int32_t next();
  // Tests start the counter near the wrap.
  void resetTo(int32_t last);

 private:
  std::mutex lock_;
  int32_t last_ = 0;
};

// Whether the packets of a message of `length` bytes fit behind `queuedPackets` packets
// that still wait for the writer.
bool queueHasRoom(size_t queuedPackets, size_t length);

// Cuts one message into packets and hands each to `post` in order. Answers false for an
// empty or oversized message (nothing posted) and as soon as a post fails (the packets
// already posted stay posted).
bool cutMessage(int32_t messageId, const void* bytes, size_t length, const std::function<bool(SendPacketPtr)>& post);

}  // namespace zolv
