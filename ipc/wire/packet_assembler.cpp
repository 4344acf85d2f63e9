#include "ipc/wire/packet_assembler.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zolv {

PacketAssembler::PacketAssembler(Deliver deliver, int32_t maxMessageLength, int64_t maxPendingBytes)
    : deliver_(std::move(deliver)),
      maxMessageLength_(std::min(maxMessageLength, kMaxMessageLength)),
      maxPendingBytes_(maxPendingBytes) {}

void PacketAssembler::onBytes(const void* bytes, size_t length) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  while (length > 0) {
    const size_t room = static_cast<size_t>(item_.capacity - item_.filled);
    const size_t take = std::min(room, length);
    std::memcpy(item_.buffer + item_.filled, p, take);
    item_.filled += static_cast<int32_t>(take);
    p += take;
    length -= take;
    if (item_.filled == item_.capacity) {
      item_.filled = 0;
      onPacket(item_.buffer);
    }
  }
}

void PacketAssembler::endOfPipeMessage() {
  if (item_.filled == 0) return;
  item_.filled = 0;
  ++badPackets_;
}

PacketVerdict PacketAssembler::check(const PacketHeader& h) const {
  if (h.messageId < 1) return PacketVerdict::kBadMessageId;
  if (h.totalLength < 1 || h.totalLength > maxMessageLength_) return PacketVerdict::kBadTotal;
  if (h.chunkLength < 1 || h.chunkLength > kChunkData) return PacketVerdict::kBadChunkLength;
  if (h.chunkCount != chunkCountFor(h.totalLength)) return PacketVerdict::kBadChunkCount;
  if (h.chunkIndex < 0 || h.chunkIndex >= h.chunkCount) return PacketVerdict::kBadChunkIndex;
  if (h.byteOffset != h.chunkIndex * kChunkData) return PacketVerdict::kBadByteOffset;
  // Every chunk but the last is full; the last holds what remains.
  if (h.chunkLength != std::min(kChunkData, h.totalLength - h.byteOffset)) return PacketVerdict::kBadChunkLength;
  return PacketVerdict::kPending;
}

void PacketAssembler::drop(std::map<int32_t, std::unique_ptr<_CACHEDATA>>::iterator it) {
  pendingBytes_ -= it->second->totalLength;
  pending_.erase(it);
}

PacketVerdict PacketAssembler::reject(int32_t messageId, PacketVerdict why) {
  ++badPackets_;
  auto it = pending_.find(messageId);
  if (it != pending_.end()) drop(it);
  return why;
}

PacketVerdict PacketAssembler::onPacket(const unsigned char* packet) {
  const PacketHeader h = readPacketHeader(packet);
  const PacketVerdict checked = check(h);
  if (isBad(checked)) return reject(h.messageId, checked);
  const char* chunk = reinterpret_cast<const char*>(packet + kPacketHeaderSize);

  auto it = pending_.find(h.messageId);
  if (h.chunkCount == 1) {
    // A single packet is the whole message; an id already under assembly belongs to a
    // longer message, so the two disagree on the total.
    if (it != pending_.end()) return reject(h.messageId, PacketVerdict::kTotalChanged);
    if (deliver_) deliver_(chunk, static_cast<size_t>(h.totalLength));
    return PacketVerdict::kDelivered;
  }

  if (it == pending_.end()) {
    if (pendingBytes_ + h.totalLength > maxPendingBytes_) {
      ++badPackets_;
      return PacketVerdict::kPendingLimit;
    }
    auto entry = std::make_unique<_CACHEDATA>();
    entry->totalLength = h.totalLength;
    const size_t total = static_cast<size_t>(h.totalLength);
    if (spare_ && spareCapacity_ >= total) {
      entry->buffer = std::move(spare_);
      entry->capacity = spareCapacity_;
    } else {
      entry->buffer.reset(new char[total]());  // zeroed: its pages are committed now, not chunk by chunk
      entry->capacity = total;
    }
    entry->chunks.assign(static_cast<size_t>(h.chunkCount), false);
    pendingBytes_ += h.totalLength;
    it = pending_.emplace(h.messageId, std::move(entry)).first;
  } else if (it->second->totalLength != h.totalLength) {
    return reject(h.messageId, PacketVerdict::kTotalChanged);
  } else if (it->second->chunks[static_cast<size_t>(h.chunkIndex)]) {
    return reject(h.messageId, PacketVerdict::kDuplicateChunk);
  }

  _CACHEDATA& entry = *it->second;
  std::memcpy(entry.buffer.get() + h.byteOffset, chunk, static_cast<size_t>(h.chunkLength));
  entry.chunks[static_cast<size_t>(h.chunkIndex)] = true;
  entry.received += h.chunkLength;
  if (entry.received < entry.totalLength) return PacketVerdict::kPending;

  // Distinct chunks that exactly tile the total: the message has no hole. It leaves the
  // map before delivery, so the callback sees a consistent assembler.
  std::unique_ptr<_CACHEDATA> done = std::move(it->second);
  pendingBytes_ -= done->totalLength;
  pending_.erase(it);
  if (deliver_) deliver_(done->buffer.get(), static_cast<size_t>(done->totalLength));
  if (done->capacity <= kMaxKeptBytes && (!spare_ || done->capacity > spareCapacity_)) {
    spare_ = std::move(done->buffer);
    spareCapacity_ = done->capacity;
  }
  return PacketVerdict::kDelivered;
}

}  // namespace zolv
