// The byte form of messages, checked against bytes worked out by hand, and the
// outcome of every kind of malformed input.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "ipc/wire/instruct.h"
#include "ipc/wire/pickle.h"

using zolv::Instruct;
using zolv::Pickle;
using zolv::PickleIterator;
using Bytes = std::vector<unsigned char>;

// Blocks of a quarter megabyte or more that this program asks for.
std::atomic<int> bigBlocks{0};

void* operator new(size_t size) {
  if (size >= 256 * 1024) ++bigBlocks;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// Builds expected bytes: words are little-endian 32-bit, raw runs are copied as given.
struct Wire {
  Bytes b;
  // Shifts out the low byte first, so the result does not depend on the byte order of the machine:
  // w(5) appends 5, 0, 0, 0. Returning the object lets a message be written as one chain.
  Wire& w(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  // Adds no padding, so the zero bytes after a string have to be spelled out in the expected data.
  Wire& raw(std::initializer_list<unsigned> bytes) {
    for (unsigned x : bytes) b.push_back(static_cast<unsigned char>(x));
    return *this;
  }
  // Prepends the payload-size word.
  Bytes framed() const {
    // The size word counts the payload without itself: 44 payload bytes give 48 in all. The result
    // is built in a second Wire, so b keeps its unframed bytes.
    Wire out;
    out.w(static_cast<uint32_t>(b.size()));
    out.b.insert(out.b.end(), b.begin(), b.end());
    return out.b;
  }
};

// Takes the size word together with the payload, so results can be compared directly with
// framed().
Bytes bytesOf(const Pickle& p) {
  return Bytes(reinterpret_cast<const unsigned char*>(p.data()),
               reinterpret_cast<const unsigned char*>(p.data()) + p.size());
}

Bytes serialise(const Instruct& m) {
  Pickle p;
  Instruct::writePickle(m, p);
  return bytesOf(p);
}

// Fields read before a failure stay stored in out, so a false result does not mean that out is
// unchanged.
bool parse(const Bytes& bytes, Instruct& out) {
  Pickle view(bytes.data(), bytes.size());
  return Instruct::readPickle(view, out);
}

// Each number becomes one 16-bit unit; a larger number would be cut to its low 16 bits.
zolv::wstring16 w16(std::initializer_list<unsigned> units) {
  zolv::wstring16 s;
  for (unsigned u : units) s.push_back(static_cast<zolv::wchar16>(u));
  return s;
}

// The nine fixed words of a default message (kind 8, new transaction set).
Wire defaultHeader() { return Wire().w(8).w(0).w(0).w(0).w(0).w(0).w(1).w(0).w(0); }

void expectDefaults(const Instruct& m) {
  EXPECT_EQ(m.kind, zolv::kInstructNotSent);
  EXPECT_EQ(m.transactionId, 0);
  EXPECT_EQ(m.requestId, 0);
  EXPECT_EQ(m.browserId, 0);
  EXPECT_EQ(m.replyMarker, 0);
  EXPECT_FALSE(m.success);
  EXPECT_TRUE(m.newTransaction);
  EXPECT_FALSE(m.reserved);
  EXPECT_FALSE(m.oneWay);
  EXPECT_TRUE(m.name.empty());
  EXPECT_EQ(m.values.size(), 0u);
}

}  // namespace

TEST(WireForm, EmptyMessageIs44BytePayload) {
  Instruct m;
  // Nine fixed words plus a zero name length and a zero value count make 11 words, or 44 bytes;
  // the size word brings the total to 48.
  const Bytes expected = defaultHeader().w(0).w(0).framed();
  ASSERT_EQ(expected.size(), 48u);
  EXPECT_EQ(serialise(m), expected);

  Instruct back;
  // Starts from values that differ from the defaults, so the check below passes only if the parser
  // really overwrites them.
  back.newTransaction = false;
  back.kind = 3;
  ASSERT_TRUE(parse(expected, back));
  expectDefaults(back);
}

TEST(WireForm, EveryFieldAndEveryValueType) {
  Instruct m;
  m.kind = zolv::kInstructTwoWay;
  m.transactionId = 5;
  m.browserId = 3;
  m.requestId = 7;
  m.replyMarker = 1;
  m.success = true;
  m.newTransaction = false;
  m.reserved = true;
  m.oneWay = true;
  m.setName("abcde");
  m.values.appendBool(true);
  m.values.appendInt(-2);
  m.values.appendDouble(1.5);
  m.values.appendString(std::string("xyz\0w", 5));
  m.values.appendWString(w16({0x68, 0xE9}));
  m.values.appendInt64(0x0102030405060708LL);

  const Bytes expected = Wire()
                             .w(0)
                             .w(5)
                             .w(7)
                             .w(3)
                             .w(1)  // kind, transaction, request, browser, marker
                             .w(1)
                             .w(0)
                             .w(1)
                             .w(1)  // success, new transaction, reserved, one-way
                             .w(5)
                             .raw({'a', 'b', 'c', 'd', 'e', 0, 0, 0})
                             .w(6)
                             .w(1)
                             .w(1)
                             .w(2)
                             .w(0xFFFFFFFE)
                             .w(3)
                             .raw({0, 0, 0, 0, 0, 0, 0xF8, 0x3F})
                             .w(4)
                             .w(5)
                             .raw({'x', 'y', 'z', 0, 'w', 0, 0, 0})
                             .w(5)
                             .w(2)
                             .raw({0x68, 0, 0xE9, 0})
                             .w(6)
                             .raw({8, 7, 6, 5, 4, 3, 2, 1})
                             .framed();
  EXPECT_EQ(serialise(m), expected);
  // What the sender reserves up front is exactly what it writes.
  EXPECT_EQ(Instruct::pickleSize(m), expected.size() - 4);

  Instruct back;
  ASSERT_TRUE(parse(expected, back));
  EXPECT_EQ(back.kind, 0);
  EXPECT_EQ(back.transactionId, 5);
  EXPECT_EQ(back.requestId, 7);
  EXPECT_EQ(back.browserId, 3);
  EXPECT_EQ(back.replyMarker, 1);
  EXPECT_TRUE(back.success);
  EXPECT_FALSE(back.newTransaction);
  EXPECT_TRUE(back.reserved);
  EXPECT_TRUE(back.oneWay);
  EXPECT_EQ(back.name, "abcde");
  ASSERT_EQ(back.values.size(), 6u);
  EXPECT_EQ(back.values.at(0).type, zolv::kValueBool);
  EXPECT_TRUE(back.values.getBool(0));
  EXPECT_EQ(back.values.getInt(1), -2);
  EXPECT_EQ(back.values.getDouble(2), 1.5);
  EXPECT_EQ(back.values.getString(3), std::string("xyz\0w", 5));
  EXPECT_EQ(back.values.getWString(4), w16({0x68, 0xE9}));
  EXPECT_EQ(back.values.getInt64(5), 0x0102030405060708LL);
  // The other fields of a value stay zero.
  EXPECT_EQ(back.values.at(3).intValue, 0);
  EXPECT_TRUE(back.values.at(1).stringValue.empty());
}

TEST(WireForm, PaddingFollowsEveryLength) {
  struct Case {
    const char* text;
    size_t padded;
  } cases[] = {{"", 0}, {"a", 4}, {"ab", 4}, {"abc", 4}, {"abcd", 4}, {"abcde", 8}};
  for (const Case& c : cases) {
    Instruct m;
    m.values.appendString(c.text);
    const Bytes bytes = serialise(m);
    // header(4) + nine words + name count + value count + type + byte count + padded text
    ASSERT_EQ(bytes.size(), 4 + 36 + 4 + 4 + 4 + 4 + c.padded) << c.text;
    EXPECT_EQ(Instruct::pickleSize(m) + 4, bytes.size()) << c.text;
    for (size_t i = 56 + std::strlen(c.text); i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0) << c.text << " byte " << i;
  }
  Instruct wide;
  wide.values.appendWString(w16({0x41, 0x42, 0x43}));  // 6 bytes, padded to 8
  const Bytes bytes = serialise(wide);
  EXPECT_EQ(bytes.size(), 56u + 8u);
  EXPECT_EQ(Instruct::pickleSize(wide) + 4, bytes.size());
  EXPECT_EQ(bytes[bytes.size() - 2], 0);
  EXPECT_EQ(bytes[bytes.size() - 1], 0);
}

TEST(WireForm, NameIsCutAtItsFirstZeroByte) {
  Instruct m;
  m.name = std::string("ab\0cd", 5);  // bypasses setName, as a peer could
  Instruct back;
  // Only the result of the round trip is fixed here, not whether the writing or the reading side
  // makes the cut.
  ASSERT_TRUE(parse(serialise(m), back));
  EXPECT_EQ(back.name, "ab");
}

TEST(WireForm, BoolReadsOnlyTheFirstByteOfItsSlot) {
  const Bytes yes = Wire().raw({0x01, 0xFF, 0xFF, 0xFF}).framed();
  // As a whole word this slot is 0x01010100, which is not zero, so a reader that tested all four
  // bytes would answer true.
  const Bytes no = Wire().raw({0x00, 0x01, 0x01, 0x01}).framed();
  // Starts as false and is true before the second read, so each read has to store its own answer
  // to pass.
  bool b = false;
  Pickle py(yes.data(), yes.size());
  PickleIterator iy(py);
  ASSERT_TRUE(iy.readBool(&b));
  EXPECT_TRUE(b);
  Pickle pn(no.data(), no.size());
  PickleIterator in(pn);
  ASSERT_TRUE(in.readBool(&b));
  EXPECT_FALSE(b);
}

TEST(WireForm, CapacityGrowsByDoublingInStepsOf64) {
  const std::vector<char> data(200, 'x');
  // Doubling the first 64 gives 128, enough for 65 and for 128 bytes. 129 does not fit in that and
  // gets the next multiple of 64, 192; 200 gets 256. A write of exactly 64 does not grow the
  // buffer, so the size word is not counted in the capacity.
  struct Case {
    size_t write;
    uint32_t capacity;
  } cases[] = {{64, 64}, {65, 128}, {128, 128}, {129, 192}, {200, 256}};
  for (const Case& c : cases) {
    // A new object for each row, so that every growth starts from 64.
    Pickle p;
    EXPECT_EQ(p.capacity(), 64u);
    p.writeBytes(data.data(), c.write);
    EXPECT_EQ(p.capacity(), c.capacity) << c.write;
  }
  Pickle p;
  // An empty write adds neither data nor padding.
  p.writeBytes(data.data(), 0);
  EXPECT_EQ(p.payloadSize(), 0u);
}

// A big message's buffer is kept for the next big one: what that one sends must be its
// own bytes only, header word included, whatever the buffer held before.
TEST(WireForm, AReservedPickleSendsOnlyWhatItWrote) {
  const std::string first(600 * 1024, 'a'), second(400 * 1024, 'b');
  for (int round = 0; round < 3; ++round) {
    {
      Pickle big;
      big.reserve(first.size() + 8);
      big.writeString(first);
    }
    Pickle p;
    p.writeInt(7);  // written before the reserve: must survive it
    p.reserve(second.size() + 16);
    EXPECT_GE(p.capacity(), second.size() + 16);
    p.writeString(second);
    ASSERT_EQ(p.payloadSize(), 4 + 4 + second.size()) << round;
    PickleIterator it(p);
    int32_t seven = 0;
    std::string text;
    ASSERT_TRUE(it.readInt(&seven));
    ASSERT_TRUE(it.readString(&text));
    EXPECT_EQ(seven, 7);
    EXPECT_TRUE(text == second) << round;
    EXPECT_TRUE(it.atEnd());
  }
}

// A big text read from a message takes the storage of a big text value that went before
// (a fresh block of that size is fresh pages, whose faults cost more than the copy), and
// holds exactly its own bytes.
TEST(WireForm, BigTextsReadFromMessagesReuseTheStorageOfEarlierOnes) {
  const std::string texts[] = {std::string(1 << 20, 'a'), std::string(1 << 20, 'b'), std::string(600 * 1024, 'c'),
                               std::string((1 << 20) - 3, 'd')};
  std::vector<Bytes> messages;
  for (const std::string& text : texts) {
    Instruct m;
    m.setName("big");
    m.values.appendString(text);
    messages.push_back(serialise(m));
  }
  for (size_t i = 0; i < messages.size(); ++i) {
    const int before = bigBlocks;
    Instruct back;
    ASSERT_TRUE(parse(messages[i], back)) << i;
    if (i > 0) EXPECT_EQ(bigBlocks - before, 0) << i;
    EXPECT_TRUE(back.values.getString(0) == texts[i]) << i;
  }
}

TEST(WireForm, FreshPickleBytesAreZero) {
  Pickle p;
  p.writeBytes("abcde", 5);
  // The first write takes 8 payload bytes, so this one needs 108 and exceeds the starting 64. The
  // padding of the first write, bytes 9 to 11 behind the size word and the text, must still be
  // zero after the growth.
  p.writeBytes(std::vector<char>(100, 'y').data(), 100);  // grows the buffer
  const Bytes bytes = bytesOf(p);
  ASSERT_EQ(bytes.size(), 4u + 8u + 100u);
  EXPECT_EQ(bytes[9], 0);
  EXPECT_EQ(bytes[10], 0);
  EXPECT_EQ(bytes[11], 0);
}

// Malformed input: each row says what the parser must answer and what it leaves.
struct Malformed {
  const char* what;
  Bytes bytes;
  bool parses;
  // Values expected in the message afterwards, also when the parse fails, since a failure can
  // leave values behind.
  size_t values;
};

class MalformedInput : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedInput, HasItsExactOutcome) {
  const Malformed& c = GetParam();
  Instruct m;
  EXPECT_EQ(parse(c.bytes, m), c.parses) << c.what;
  EXPECT_EQ(m.values.size(), c.values) << c.what;
}

// Three bytes cannot even hold the size word.
Bytes shortData() { return Bytes{1, 0, 0}; }
Bytes sizeWordTooLarge() {
  Bytes b = defaultHeader().w(0).w(0).framed();
  // The size word was 44 and its upper bytes are zero, so changing the low byte is enough.
  b[0] = 45;  // one byte more than there is
  return b;
}
// The word with the value count is absent. That counts as a message without values, not as a
// failure.
Bytes endsAfterName() { return defaultHeader().w(2).raw({'h', 'i', 0, 0}).framed(); }
// Announces three values but holds one, the int 42. Running out of payload between values ends the
// list without an error.
Bytes countLargerThanValues() { return defaultHeader().w(0).w(3).w(2).w(42).framed(); }
// The unknown code 9 uses up one of the two announced values and adds nothing, which leaves a
// single int.
Bytes typeNineSkipped() { return defaultHeader().w(0).w(2).w(9).w(2).w(7).framed(); }
// Announces 10 bytes where only 4 follow. Unlike a missing value, a value that breaks off inside
// its data makes the parse fail.
Bytes truncatedByteString() { return defaultHeader().w(0).w(1).w(4).w(10).raw({'a', 'b', 'c', 'd'}).framed(); }
// 2^30 units of 2 bytes are 2^31 bytes, one more than a signed 32-bit size can hold, so the length
// must be refused and not wrap to a small or negative one.
Bytes wideCountTooLarge() { return defaultHeader().w(0).w(1).w(5).w(1u << 30).w(0).framed(); }
// The end of the payload has to stop the reading, not the count of more than two billion.
Bytes hugeCountNothingBehind() { return defaultHeader().w(0).w(0x7FFFFFFF).framed(); }
// Holds three of the nine fixed words. These are required, so unlike a missing value list this is
// a failure.
Bytes endsInsideFixedWords() { return Wire().w(0).w(1).w(2).framed(); }

INSTANTIATE_TEST_SUITE_P(Table, MalformedInput,
                         ::testing::Values(Malformed{"short data", shortData(), false, 0},
                                           Malformed{"size word does not fit", sizeWordTooLarge(), false, 0},
                                           Malformed{"payload ends after the name", endsAfterName(), true, 0},
                                           Malformed{"count larger than the values", countLargerThanValues(), true, 1},
                                           Malformed{"type code 9", typeNineSkipped(), true, 1},
                                           Malformed{"truncated byte string", truncatedByteString(), false, 1},
                                           Malformed{"wide count of 2^30", wideCountTooLarge(), false, 1},
                                           Malformed{"huge count, nothing behind", hugeCountNothingBehind(), true, 0},
                                           Malformed{"ends inside the fixed words", endsInsideFixedWords(), false, 0}));

TEST(WireForm, FailedParseKeepsWhatWasNotReached) {
  Instruct m;
  m.setName("keep");
  m.browserId = 99;
  // The size word is rejected before any field is read, so both preset fields keep their values.
  ASSERT_FALSE(parse(sizeWordTooLarge(), m));
  EXPECT_EQ(m.name, "keep");
  EXPECT_EQ(m.browserId, 99);

  // Three words: kind, transaction and request are stored, browser id is not reached.
  Instruct partial;
  partial.browserId = 99;
  ASSERT_FALSE(parse(endsInsideFixedWords(), partial));
  EXPECT_EQ(partial.kind, 0);
  EXPECT_EQ(partial.transactionId, 1);
  EXPECT_EQ(partial.requestId, 2);
  EXPECT_EQ(partial.browserId, 99);
}

TEST(WireForm, SkippedCodeMakesNextWordTheTypeCode) {
  Instruct m;
  // The words after the name are 2, 9, 2, 7. Code 9 takes only its own word, so the next 2 is read
  // as the int type and 7 as its value. If a data word were skipped too, 7 would be taken for a
  // type code.
  ASSERT_TRUE(parse(typeNineSkipped(), m));
  ASSERT_EQ(m.values.size(), 1u);
  EXPECT_EQ(m.values.at(0).type, zolv::kValueInt);
  EXPECT_EQ(m.values.getInt(0), 7);
}

TEST(WireForm, TruncatedStringAppendsAnEmptyValue) {
  Instruct m;
  ASSERT_FALSE(parse(truncatedByteString(), m));
  // The value is appended with its type although its text could not be read, so a caller that
  // ignores the false result sees an empty string and no partial text.
  ASSERT_EQ(m.values.size(), 1u);
  EXPECT_EQ(m.values.at(0).type, zolv::kValueString);
  EXPECT_TRUE(m.values.getString(0).empty());
}

TEST(WireForm, ReadingPastTheEndGivesZero) {
  Instruct m;
  m.values.appendInt(5);
  EXPECT_EQ(m.values.getInt(0), 5);
  EXPECT_EQ(m.values.getInt(1), 0);
  // Handlers can read an argument that was not sent: an index past the end gives zero, false or an
  // empty string, whatever the distance.
  EXPECT_EQ(m.values.getInt(1000000), 0);
  EXPECT_TRUE(m.values.getString(7).empty());
  EXPECT_TRUE(m.values.getWString(7).empty());
  EXPECT_FALSE(m.values.getBool(7));
  EXPECT_EQ(m.values.getDouble(7), 0.0);
  EXPECT_EQ(m.values.getInt64(7), 0);
}

TEST(WireForm, ViewHeaderRule) {
  // A header that is not a multiple of 4 gives no payload.
  Bytes b = Wire().w(3).raw({1, 2, 3, 4, 5}).b;  // length 9, size 3: header 6
  // The header size is the total minus the size word, here 9 - 3 = 6, which is not a multiple of
  // 4. The object then reports no header and no payload, and the first read fails.
  Pickle odd(b.data(), b.size());
  EXPECT_EQ(odd.headerSize(), 0u);
  EXPECT_EQ(odd.payloadSize(), 0u);
  int32_t v;
  PickleIterator it(odd);
  EXPECT_FALSE(it.readInt(&v));

  // The payload is the last `size` bytes: a longer header still parses.
  Bytes wide = Wire().w(4).w(0xAAAAAAAA).w(42).b;  // length 12, size 4: header 8
  // Here 12 - 4 leaves a header of 8 bytes. The filler word belongs to it, so the first read gives
  // 42 and the second finds nothing.
  Pickle view(wide.data(), wide.size());
  EXPECT_EQ(view.headerSize(), 8u);
  PickleIterator it2(view);
  ASSERT_TRUE(it2.readInt(&v));
  EXPECT_EQ(v, 42);
  EXPECT_FALSE(it2.readInt(&v));
}

TEST(WireForm, FailedReadMovesToTheEnd) {
  const Bytes b = Wire().w(1).w(2).raw({9, 9}).framed();  // 10 payload bytes
  Pickle p(b.data(), b.size());
  PickleIterator it(p);
  int64_t big;
  int32_t v;
  ASSERT_TRUE(it.readInt(&v));
  // The cast only supplies an address of the expected type; the negative length makes the call
  // fail, and big is not used as a pointer.
  EXPECT_FALSE(it.readBytes(reinterpret_cast<const char**>(&big), -1));
  // Six payload bytes were left after the first int, enough for another one, so this read fails
  // only because of the failure before it.
  EXPECT_FALSE(it.readInt(&v));  // the failure moved the cursor to the end

  PickleIterator tail(p);
  ASSERT_TRUE(tail.readInt64(&big));
  const char* rest;
  // With padding these 2 bytes would take 4 and pass the end of the 10-byte payload. The read
  // still succeeds, and the cursor stops at the end instead of going beyond it.
  ASSERT_TRUE(tail.readBytes(&rest, 2));  // 2 bytes left: advances to the end
  EXPECT_TRUE(tail.atEnd());
}
