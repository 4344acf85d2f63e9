// Feeds packets with fuzzed headers to the assembler, split across reads at fuzzed
// points. The data bytes are filled by position in the message (never zero), so any
// message delivered with a hole, a misplaced chunk or a wrong length is caught.
//
// Input: records of a 24-byte header and one byte that sets the size of the next read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ipc/wire/packet.h"
#include "ipc/wire/packet_assembler.h"

namespace {
constexpr size_t kRecord = zolv::kPacketHeaderSize + 1;
// Smaller limits than a channel's keep every run fast; the rules are the same.
constexpr int32_t kFuzzMaxMessage = 1 << 20;
constexpr int64_t kFuzzMaxPending = 4 << 20;

unsigned char byteAt(int64_t position) {
  return static_cast<unsigned char>(1 + (position * 7 + (position >> 12)) % 251);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zolv::PacketAssembler assembler(
      [](const char* bytes, size_t length) {
        if (length < 1 || length > size_t(kFuzzMaxMessage)) std::abort();
        for (size_t i = 0; i < length; ++i)
          if (static_cast<unsigned char>(bytes[i]) != byteAt(int64_t(i))) std::abort();
      },
      kFuzzMaxMessage, kFuzzMaxPending);

  std::string stream, reads;
  for (size_t at = 0; at + kRecord <= size; at += kRecord) {
    unsigned char packet[zolv::kPacketSize] = {};
    std::memcpy(packet, data + at, zolv::kPacketHeaderSize);
    const zolv::PacketHeader h = zolv::readPacketHeader(packet);
    for (int32_t i = 0; i < zolv::kChunkData; ++i) {
      if (h.chunkLength > 0 && i < h.chunkLength)
        packet[zolv::kPacketHeaderSize + i] = byteAt(int64_t(h.byteOffset) + i);
    }
    stream.append(reinterpret_cast<const char*>(packet), sizeof packet);
    reads.push_back(static_cast<char>(data[at + zolv::kPacketHeaderSize]));
  }
  size_t offset = 0;
  for (size_t r = 0; offset < stream.size(); ++r) {
    const unsigned char control = static_cast<unsigned char>(reads[r % reads.size()]);
    // Mostly whole packets (as message-mode reads give), sometimes odd pieces.
    const size_t piece = control < 128 ? size_t(zolv::kPacketSize) : size_t(control - 127) * 97;
    const size_t n = piece < stream.size() - offset ? piece : stream.size() - offset;
    assembler.onBytes(stream.data() + offset, n);
    offset += n;
  }
  if (assembler.pendingBytes() < 0 || assembler.pendingBytes() > kFuzzMaxPending) std::abort();
  return 0;
}
