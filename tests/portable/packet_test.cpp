// Cutting messages into packets and joining them again, and what the joining side does
// with packets whose headers break the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "ipc/wire/packet.h"
#include "ipc/wire/packet_assembler.h"

using zolv::PacketAssembler;
using zolv::PacketHeader;
using zolv::PacketVerdict;
using zolv::SendPacketPtr;

namespace {

// The i * 131 part repeats every 256 bytes and 4096 is a multiple of 256, so without (i >> 12)
// each chunk would hold the same bytes and a swap would go unseen. The shift adds the chunk
// number: with seed 1, byte 0 is 7 and byte 4096 is 8. Different seeds keep messages of one test
// apart.
std::string pattern(size_t length, unsigned seed) {
  std::string s(length, '\0');
  for (size_t i = 0; i < length; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 12)) & 0xFF);
  return s;
}

// Collects the packets in the order the cutter posts them. EXPECT_TRUE does not stop the test, so
// after a failed cut the caller gets whatever was posted; tests that index the result rely on the
// expected count.
std::vector<SendPacketPtr> cut(int32_t id, const std::string& message) {
  std::vector<SendPacketPtr> packets;
  EXPECT_TRUE(zolv::cutMessage(id, message.data(), message.size(), [&](SendPacketPtr p) {
    packets.push_back(std::move(p));
    return true;
  }));
  return packets;
}

// The lambda captures this, so a copied or moved Joiner would still append to the first object's
// list; the tests keep it as a local and never copy it. delivered is declared before assembler, so
// it exists before the callback can run and outlives it.
struct Joiner {
  std::vector<std::string> delivered;
  PacketAssembler assembler{[this](const char* b, size_t n) { delivered.emplace_back(b, n); }};
  // Gives the assembler one whole packet, which skips the splitting of a byte stream that onBytes
  // has to do.
  PacketVerdict feed(const SendPacketPtr& p) { return assembler.onPacket(p->bytes.data()); }
};

}  // namespace

TEST(PacketCutting, HeadersChunksAndZeroPadding) {
  struct Case {
    size_t length;
    int32_t packets;
    int32_t lastChunk;
  };
  for (const Case c :
       {Case{1, 1, 1}, Case{4096, 1, 4096}, Case{4097, 2, 1}, Case{10000, 3, 1808}, Case{100000, 25, 1696}}) {
    SCOPED_TRACE(c.length);
    const std::string message = pattern(c.length, 1);
    const auto packets = cut(77, message);
    ASSERT_EQ(static_cast<int32_t>(packets.size()), c.packets);
    for (int32_t i = 0; i < c.packets; ++i) {
      const PacketHeader h = zolv::readPacketHeader(packets[i]->bytes.data());
      EXPECT_EQ(h.messageId, 77);
      EXPECT_EQ(h.totalLength, static_cast<int32_t>(c.length));
      EXPECT_EQ(h.chunkCount, c.packets);
      EXPECT_EQ(h.chunkIndex, i);
      EXPECT_EQ(h.byteOffset, i * zolv::kChunkData);
      EXPECT_EQ(h.chunkLength, i + 1 == c.packets ? c.lastChunk : zolv::kChunkData);
      EXPECT_EQ(0, std::memcmp(packets[i]->data(), message.data() + h.byteOffset, h.chunkLength));
      const unsigned char* rest = packets[i]->data() + h.chunkLength;
      const unsigned char* end = packets[i]->data() + zolv::kChunkData;
      EXPECT_TRUE(std::all_of(rest, end, [](unsigned char b) { return b == 0; }));
    }
  }
}

TEST(PacketCutting, RefusesEmptyAndOversizedAndStopsAtFailedPost) {
  int posted = 0;
  auto count = [&](SendPacketPtr) {
    ++posted;
    return true;
  };
  char byte = 0;
  EXPECT_FALSE(zolv::cutMessage(1, &byte, 0, count));
  EXPECT_FALSE(zolv::cutMessage(1, &byte, size_t(zolv::kMaxMessageLength) + 1, count));
  EXPECT_EQ(posted, 0);

  const std::string message = pattern(10000, 2);
  EXPECT_FALSE(zolv::cutMessage(1, message.data(), message.size(), [&](SendPacketPtr) { return ++posted < 2; }));
  EXPECT_EQ(posted, 2);
}

// A writer keeps room for one largest message (64 MiB in 4096-byte chunks: 16384 packets)
// and 4096 packets more, 20480 packets in all, never more.
TEST(PacketCutting, QueuedPacketsAreBounded) {
  const size_t max = 20480;
  const size_t largest = 64u * 1024 * 1024;
  const size_t spare = 4096;
  EXPECT_EQ(size_t(zolv::kMaxMessageLength), largest);
  EXPECT_EQ(size_t(zolv::kChunkData), 4096u);
  EXPECT_EQ(zolv::kMaxQueuedPackets, max);
  struct Case {
    size_t queued, length;
    bool room;
  } cases[] = {
      {0, largest, true},          {spare, largest, true},
      {spare + 1, largest, false}, {max - 1, 4096, true},
      {max - 1, 4097, false},      {max, 1, false},
      {max + 5, 1, false},         {0, 1, true},
      {max - 2, 2 * 4096, true},   {max - 2, 2 * 4096 + 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.room, zolv::queueHasRoom(c.queued, c.length)) << c.queued << " queued, " << c.length << " bytes";
}

TEST(PacketCutting, MessageIdsWrapToOne) {
  zolv::MessageIdCounter ids;
  EXPECT_EQ(ids.next(), 1);
  EXPECT_EQ(ids.next(), 2);
  // resetTo sets the last id given out, so the next one is a step higher. After INT_MAX the
  // counter goes to 1, passing over zero and the negative numbers, which the joining side refuses
  // as ids.
  ids.resetTo(INT_MAX - 1);
  EXPECT_EQ(ids.next(), INT_MAX);
  EXPECT_EQ(ids.next(), 1);
}

TEST(PacketJoining, AnyChunkOrderGivesTheMessage) {
  for (size_t length : {size_t(1), size_t(4096), size_t(4097), size_t(10000), size_t(100000)}) {
    SCOPED_TRACE(length);
    const std::string message = pattern(length, 3);
    auto packets = cut(5, message);
    // In order, reversed, and the odd chunks before the even ones.
    std::vector<std::vector<SendPacketPtr>> orders{packets, {packets.rbegin(), packets.rend()}, {}};
    // For three packets this gives the order 1, 0, 2. A one-packet message has no odd chunk, so
    // the second loop alone fills the list.
    for (size_t i = 1; i < packets.size(); i += 2) orders[2].push_back(packets[i]);
    for (size_t i = 0; i < packets.size(); i += 2) orders[2].push_back(packets[i]);
    for (const auto& order : orders) {
      Joiner j;
      for (size_t i = 0; i < order.size(); ++i) {
        // Completion depends on how many chunks have arrived, not on which one: in the reversed
        // order the short last chunk comes first and chunk 0 completes the message.
        EXPECT_EQ(j.feed(order[i]), i + 1 == order.size() ? PacketVerdict::kDelivered : PacketVerdict::kPending);
      }
      ASSERT_EQ(j.delivered.size(), 1u);
      EXPECT_EQ(j.delivered[0], message);
      // Delivery must also release the assembly record and its byte count, or finished messages
      // would use up the limit on unfinished ones.
      EXPECT_EQ(j.assembler.pendingMessages(), 0u);
      EXPECT_EQ(j.assembler.pendingBytes(), 0);
    }
  }
}

TEST(PacketJoining, InterleavedMessagesArriveWholeInOrderOfTheirLastPacket) {
  // The lengths give three, two and one packets, so the messages finish at different points of the
  // sequence below.
  const std::string a = pattern(10000, 4), b = pattern(4097, 5), c = pattern(1, 6);
  const auto pa = cut(1, a), pb = cut(2, b), pc = cut(3, c);
  Joiner j;
  j.feed(pa[0]);
  j.feed(pb[0]);
  j.feed(pa[1]);
  j.feed(pc[0]);
  j.feed(pb[1]);
  j.feed(pa[2]);
  // c is complete with its only packet, then b with its second, then a with its third, although a
  // was started first.
  EXPECT_EQ(j.delivered, (std::vector<std::string>{c, b, a}));
}

TEST(PacketJoining, BytesSplitAtAnyBoundaryAcrossReads) {
  const std::string a = pattern(10000, 7), b = pattern(3, 8);
  std::string stream;
  for (const auto& p : cut(1, a)) stream.append(reinterpret_cast<const char*>(p->bytes.data()), zolv::kPacketSize);
  for (const auto& p : cut(2, b)) stream.append(reinterpret_cast<const char*>(p->bytes.data()), zolv::kPacketSize);
  for (size_t piece :
       {size_t(1), size_t(7), size_t(24), size_t(4119), size_t(4120), size_t(4121), size_t(8192), stream.size()}) {
    SCOPED_TRACE(piece);
    Joiner j;
    for (size_t at = 0; at < stream.size(); at += piece)
      j.assembler.onBytes(stream.data() + at, std::min(piece, stream.size() - at));
    EXPECT_EQ(j.delivered, (std::vector<std::string>{a, b}));
  }
}

TEST(PacketJoining, PipeMessageOfAnotherSizeIsDroppedAndFramingRecovers) {
  const std::string message = pattern(4097, 14);
  const auto packets = cut(6, message);
  Joiner j;
  j.assembler.onBytes("short write", 11);
  // Marks the end of one pipe message. Without it the 11 stray bytes would stay in front of the
  // next packet and shift every header after them.
  j.assembler.endOfPipeMessage();
  for (const auto& p : packets) {
    j.assembler.onBytes(p->bytes.data(), zolv::kPacketSize);
    j.assembler.endOfPipeMessage();
  }
  EXPECT_EQ(j.delivered, std::vector<std::string>{message});
  // Only the short write counts as bad; ending a pipe message after exactly one full packet adds
  // nothing.
  EXPECT_EQ(j.assembler.badPackets(), 1u);
}

// Each row spoils one packet of a three-chunk message whose first chunk has already
// arrived. The bad packet is refused, its message is dropped (the remaining good chunks
// never complete it), and the next message still comes through.
TEST(PacketJoining, BadPacketsDropTheirMessageAndNothingElse) {
  struct Row {
    const char* what;
    void (*spoil)(PacketHeader&);
    PacketVerdict verdict;
    bool namesItsMessage = true;  // a packet without a valid id cannot drop a message
  };
  const Row rows[] = {
      {"id zero", [](PacketHeader& h) { h.messageId = 0; }, PacketVerdict::kBadMessageId, false},
      {"id negative", [](PacketHeader& h) { h.messageId = -9; }, PacketVerdict::kBadMessageId, false},
      {"total zero", [](PacketHeader& h) { h.totalLength = 0; }, PacketVerdict::kBadTotal},
      {"total negative", [](PacketHeader& h) { h.totalLength = -10000; }, PacketVerdict::kBadTotal},
      {"total over the limit", [](PacketHeader& h) { h.totalLength = zolv::kMaxMessageLength + 1; },
       PacketVerdict::kBadTotal},
      {"total huge",
       [](PacketHeader& h) {
         h.totalLength = INT_MAX;
         h.chunkCount = INT_MAX / 4096 + 1;
       },
       PacketVerdict::kBadTotal},
      {"chunk length zero", [](PacketHeader& h) { h.chunkLength = 0; }, PacketVerdict::kBadChunkLength},
      {"chunk length over 4096", [](PacketHeader& h) { h.chunkLength = 4097; }, PacketVerdict::kBadChunkLength},
      {"chunk length negative", [](PacketHeader& h) { h.chunkLength = -1; }, PacketVerdict::kBadChunkLength},
      {"short middle chunk", [](PacketHeader& h) { h.chunkLength = 100; }, PacketVerdict::kBadChunkLength},
      {"count zero", [](PacketHeader& h) { h.chunkCount = 0; }, PacketVerdict::kBadChunkCount},
      {"count too small", [](PacketHeader& h) { h.chunkCount = 2; }, PacketVerdict::kBadChunkCount},
      {"count one", [](PacketHeader& h) { h.chunkCount = 1; }, PacketVerdict::kBadChunkCount},
      {"index negative", [](PacketHeader& h) { h.chunkIndex = -1; }, PacketVerdict::kBadChunkIndex},
      {"index past count",
       [](PacketHeader& h) {
         h.chunkIndex = 3;
         h.byteOffset = 3 * 4096;
       },
       PacketVerdict::kBadChunkIndex},
      {"offset unaligned", [](PacketHeader& h) { h.byteOffset = 4095; }, PacketVerdict::kBadByteOffset},
      {"offset of another index", [](PacketHeader& h) { h.byteOffset = 8192; }, PacketVerdict::kBadByteOffset},
      {"offset negative", [](PacketHeader& h) { h.byteOffset = -4096; }, PacketVerdict::kBadByteOffset},
      {"total changes", [](PacketHeader& h) { h.totalLength = 9000; }, PacketVerdict::kTotalChanged},
      {"duplicate chunk",
       [](PacketHeader& h) {
         h.chunkIndex = 0;
         h.byteOffset = 0;
       },
       PacketVerdict::kDuplicateChunk},
      {"single packet on an id in assembly",
       [](PacketHeader& h) {
         h.totalLength = 10;
         h.chunkLength = 10;
         h.chunkCount = 1;
         h.chunkIndex = 0;
         h.byteOffset = 0;
       },
       PacketVerdict::kTotalChanged},
  };
  const std::string message = pattern(10000, 9);
  const std::string next = pattern(4097, 10);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto packets = cut(4, message);
    Joiner j;
    ASSERT_EQ(j.feed(packets[0]), PacketVerdict::kPending);

    auto bad = std::make_shared<zolv::_SENDPACKET>(*packets[1]);
    PacketHeader h = zolv::readPacketHeader(bad->bytes.data());
    row.spoil(h);
    zolv::writePacketHeader(h, bad->bytes.data());
    EXPECT_EQ(j.feed(bad), row.verdict);
    EXPECT_EQ(j.assembler.badPackets(), 1u);

    j.feed(packets[1]);
    j.feed(packets[2]);
    for (const auto& p : cut(5, next)) j.feed(p);
    if (row.namesItsMessage) {
      EXPECT_EQ(j.delivered, std::vector<std::string>{next});
    } else {
      EXPECT_EQ(j.delivered, (std::vector<std::string>{message, next}));
    }
  }
}

TEST(PacketJoining, UnfinishedMessagesAreBounded) {
  std::vector<std::string> delivered;
  // The two limits are the largest single message, 20000 bytes, and the total of all unfinished
  // messages, 25000 bytes.
  PacketAssembler small([&](const char* b, size_t n) { delivered.emplace_back(b, n); }, 20000, 25000);
  const std::string big = pattern(20001, 11), fits = pattern(12000, 12), other = pattern(12000, 13);
  EXPECT_EQ(small.onPacket(cut(1, big)[0]->bytes.data()), PacketVerdict::kBadTotal);

  const auto a = cut(2, fits), b = cut(3, other), c = cut(4, fits);
  EXPECT_EQ(small.onPacket(a[0]->bytes.data()), PacketVerdict::kPending);
  EXPECT_EQ(small.onPacket(b[0]->bytes.data()), PacketVerdict::kPending);
  // Pending bytes count the announced total, not what has arrived: one chunk each of a and b
  // already counts as 2 * 12000 = 24000. A third message would make 36000, so it is refused at its
  // first packet.
  EXPECT_EQ(small.onPacket(c[0]->bytes.data()), PacketVerdict::kPendingLimit);
  EXPECT_EQ(small.pendingBytes(), 24000);
  for (size_t i = 1; i < a.size(); ++i) small.onPacket(a[i]->bytes.data());
  EXPECT_EQ(delivered, std::vector<std::string>{fits});
  // Delivering a gives back its 12000 bytes; b stays in assembly, untouched by the refusal of c.
  EXPECT_EQ(small.pendingBytes(), 12000);
}
