#include "ipc/wire/packet.h"

#include <algorithm>
#include <cstring>

namespace zolv {
namespace {

int32_t readWord(const unsigned char* p) {
  const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return static_cast<int32_t>(v);
}

void writeWord(int32_t value, unsigned char* p) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

PacketHeader readPacketHeader(const unsigned char* packet) {
  PacketHeader h;
  h.messageId = readWord(packet + 0);
  h.totalLength = readWord(packet + 4);
  h.chunkLength = readWord(packet + 8);
  h.chunkCount = readWord(packet + 12);
  h.chunkIndex = readWord(packet + 16);
  h.byteOffset = readWord(packet + 20);
  return h;
}

void writePacketHeader(const PacketHeader& h, unsigned char* packet) {
  writeWord(h.messageId, packet + 0);
  writeWord(h.totalLength, packet + 4);
  writeWord(h.chunkLength, packet + 8);
  writeWord(h.chunkCount, packet + 12);
  writeWord(h.chunkIndex, packet + 16);
  writeWord(h.byteOffset, packet + 20);
}

int32_t MessageIdCounter::next() {
  std::lock_guard<std::mutex> guard(lock_);
  if (last_ == kMaxMessageId) last_ = 0;
  return ++last_;
}

void MessageIdCounter::resetTo(int32_t last) {
  std::lock_guard<std::mutex> guard(lock_);
  last_ = last;
}

bool queueHasRoom(size_t queuedPackets, size_t length) {
  const size_t packets = (length + kChunkData - 1) / kChunkData;
  return queuedPackets <= kMaxQueuedPackets && packets <= kMaxQueuedPackets - queuedPackets;
}

bool cutMessage(int32_t messageId, const void* bytes, size_t length, const std::function<bool(SendPacketPtr)>& post) {
  if (length == 0 || length > static_cast<size_t>(kMaxMessageLength)) return false;
  const auto* source = static_cast<const unsigned char*>(bytes);
  const int32_t total = static_cast<int32_t>(length);
  PacketHeader h;
  h.messageId = messageId;
  h.totalLength = total;
  h.chunkCount = chunkCountFor(total);
  for (h.chunkIndex = 0; h.chunkIndex < h.chunkCount; ++h.chunkIndex) {
    h.byteOffset = h.chunkIndex * kChunkData;
    h.chunkLength = std::min(kChunkData, total - h.byteOffset);
    auto packet = std::make_shared<_SENDPACKET>();
    writePacketHeader(h, packet->bytes.data());
    std::memcpy(packet->data(), source + h.byteOffset, static_cast<size_t>(h.chunkLength));
    if (!post(std::move(packet))) return false;
  }
  return true;
}

}  // namespace zolv
