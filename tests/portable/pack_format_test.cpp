// The pack format: what the writer makes reads back, lookups follow the path rules, and a
// damaged pack is refused as a whole before anything is read from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/pack/entry_path.h"
#include "platform/pack/pack_format.h"
#include "platform/pack/pack_reader.h"
#include "platform/pack/pack_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The i >> 8 term shifts each 256-byte block by one, because i * 31 alone repeats every 256 bytes.
// With seed 1, byte 0 is 1 and byte 256 is 2, so data read from the wrong block shows up.
Bytes pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 8));
  return b;
}

zolv::wstring16 w(const char16_t* s) {
  zolv::wstring16 out;
  while (*s) out += static_cast<zolv::wchar16>(*s++);
  return out;
}

// The damage cases patch this pack at fixed positions, so index.html has to stay the first entry.
// EXPECT is used because ASSERT cannot return from a function with a result.
Bytes sample() {
  quorvex::PackWriter writer;
  EXPECT_TRUE(writer.add("index.html", pattern(10, 1)));
  EXPECT_TRUE(writer.add("img/logo.png", pattern(20, 2)));
  return writer.finish();
}

TEST(PackFormat, EntriesOfEverySizeReadBack) {
  const struct {
    const char* path;
    size_t size;
  } cases[] = {
      {"empty.txt", 0},
      {"one.bin", 1},
      {"a/page.html", 4096},
      {"a/b/c/big.bin", 1u << 20},
  };
  quorvex::PackWriter writer;
  // The seed is the low byte of the size, and the comparison below rebuilds the same bytes from
  // it.
  for (const auto& c : cases) ASSERT_TRUE(writer.add(c.path, pattern(c.size, static_cast<uint8_t>(c.size))));
  const Bytes pack = writer.finish();

  quorvex::MemorySource source(pack.data(), pack.size());
  quorvex::PackReader reader;
  ASSERT_TRUE(reader.open(source));
  ASSERT_EQ(reader.entries().size(), 4u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const quorvex::PackEntry* e = reader.find(c.path);
    ASSERT_NE(e, nullptr);
    // read gets no buffer length, so the buffer must hold e->size bytes. For empty.txt data() may
    // be null, and read must still succeed.
    Bytes got(e->size);
    ASSERT_TRUE(reader.read(*e, got.data()));
    EXPECT_EQ(got, pattern(c.size, static_cast<uint8_t>(c.size)));
  }
}

TEST(PackFormat, AskedPathsFollowTheLookupRules) {
  quorvex::PackWriter writer;
  ASSERT_TRUE(writer.add("html\\Index.html", Bytes{1}));  // stored as html/Index.html
  ASSERT_TRUE(writer.add(u8"数据/é.js", Bytes{2}));
  const Bytes pack = writer.finish();
  quorvex::MemorySource source(pack.data(), pack.size());
  quorvex::PackReader reader;
  ASSERT_TRUE(reader.open(source));
  // The separator is normalised when stored, but the letter case is kept; only lookups fold it.
  EXPECT_EQ(reader.entries()[0].path, "html/Index.html");

  const struct {
    zolv::wstring16 asked;
    // Index into entries(), or -1 where nothing may be found. A ".." is refused even where
    // resolving it would lead back to entry 0.
    int entry;
  } cases[] = {
      {w(u"\\html\\index.html"), 0},
      {w(u"/html//INDEX.HTML"), 0},
      {w(u"html/Index.html/"), 0},
      {w(u"\\\\html\\Index.html"), 0},
      {w(u"\\数据\\é.js"), 1},
      {w(u"\\数据\\É.js"), -1},  // case is folded for ASCII only
      {w(u"\\html"), -1},
      {w(u"index.html"), -1},
      {w(u""), -1},
      {w(u"\\"), -1},
      {w(u"\\html\\..\\html\\Index.html"), -1},
      {zolv::wstring16{static_cast<zolv::wchar16>(0xD800), 'a'}, -1},  // unpaired surrogate
  };
  for (const auto& c : cases) {
    const quorvex::PackEntry* e = reader.find(c.asked.data(), c.asked.size());
    if (c.entry < 0) {
      EXPECT_EQ(e, nullptr) << "case " << (&c - cases);
    } else {
      // Comparing addresses shows that find returns a pointer into entries(), not to a copy.
      EXPECT_EQ(e, &reader.entries()[c.entry]) << "case " << (&c - cases);
    }
  }
}

TEST(PackFormat, WriterRefusesPathsAReaderCouldNotTellApart) {
  quorvex::PackWriter writer;
  std::string error;
  ASSERT_TRUE(writer.add("Dir/A.txt", Bytes{}));
  // Differs from the stored path only in case and separator, which lookups ignore, so it counts as
  // a duplicate.
  EXPECT_FALSE(writer.add("dir\\a.TXT", Bytes{}, &error));
  EXPECT_NE(error.find("duplicate"), std::string::npos);
  // "/" has nothing left once its slash is dropped, dot segments are refused, and the byte ff
  // never occurs in UTF-8.
  for (const char* bad : {"", "/", "a/../b", "./a", "\xff.bin"}) EXPECT_FALSE(writer.add(bad, Bytes{})) << bad;
  // Refused paths leave no trace: only the first add counts.
  EXPECT_EQ(writer.count(), 1u);
}

// Offsets of the first record's fields in the sample pack.
constexpr size_t kFirstOffset = quorvex::kHeaderSize;
// A record holds a 32-bit data offset, a 32-bit size at +4, a 16-bit path length at +8 and the
// path itself from +10.
constexpr size_t kFirstSize = kFirstOffset + 4;
constexpr size_t kFirstPathLength = kFirstOffset + 8;

struct Damage {
  const char* name;
  void (*apply)(Bytes&);
};

// Each case breaks one rule of an otherwise valid pack. The wrap cases catch sums done in 32 bits:
// a size of 0xFFFFFFFF plus an offset gives offset - 1, which would pass a plain end check. "../"
// turns index.html into "../ex.html", with its length unchanged.
const Damage kDamages[] = {
    {"bad magic", [](Bytes& p) { p[0] = 'X'; }},
    {"other version", [](Bytes& p) { quorvex::storeU16(&p[4], 2); }},
    {"unknown flags", [](Bytes& p) { quorvex::storeU16(&p[6], 1); }},
    {"table past the end", [](Bytes& p) { quorvex::storeU32(&p[12], static_cast<uint32_t>(p.size())); }},
    {"table size wraps", [](Bytes& p) { quorvex::storeU32(&p[12], 0xFFFFFFF8u); }},
    {"count beyond the table", [](Bytes& p) { quorvex::storeU32(&p[8], 0x10000000u); }},
    {"count short of the table", [](Bytes& p) { quorvex::storeU32(&p[8], 1); }},
    {"offset past the end", [](Bytes& p) { quorvex::storeU32(&p[kFirstOffset], static_cast<uint32_t>(p.size())); }},
    {"offset inside the table", [](Bytes& p) { quorvex::storeU32(&p[kFirstOffset], 0); }},
    {"size past the end", [](Bytes& p) { quorvex::storeU32(&p[kFirstSize], static_cast<uint32_t>(p.size())); }},
    {"offset plus size wraps", [](Bytes& p) { quorvex::storeU32(&p[kFirstSize], 0xFFFFFFFFu); }},
    {"path length past the table", [](Bytes& p) { quorvex::storeU16(&p[kFirstPathLength], 0xFFFF); }},
    {"empty path", [](Bytes& p) { quorvex::storeU16(&p[kFirstPathLength], 0); }},
    {"path climbs out", [](Bytes& p) { std::memcpy(&p[kFirstPathLength + 2], "../", 3); }},
    {"truncated data", [](Bytes& p) { p.pop_back(); }},
    {"truncated header", [](Bytes& p) { p.resize(quorvex::kHeaderSize - 1); }},
    {"nothing", [](Bytes& p) { p.clear(); }},
};

TEST(PackFormat, DamagedPacksAreRefusedWhole) {
  for (const Damage& d : kDamages) {
    // Built anew for each case, so damage never adds up.
    Bytes pack = sample();
    d.apply(pack);
    quorvex::MemorySource source(pack.data(), pack.size());
    quorvex::PackReader reader;
    EXPECT_FALSE(reader.open(source)) << d.name;
    // A failed open must not leave entries parsed before the fault was met, or a caller could look
    // them up.
    EXPECT_TRUE(reader.entries().empty()) << d.name;
    EXPECT_EQ(reader.find("index.html"), nullptr) << d.name;
  }
}

TEST(PackFormat, EveryTruncationIsRefused) {
  const Bytes pack = sample();
  // Stops one byte short of the full size, since the whole pack does open.
  for (size_t n = 0; n < pack.size(); ++n) {
    // Only the stated size shrinks while the buffer stays whole, so the reader has to notice the
    // cut from the size alone.
    quorvex::MemorySource source(pack.data(), n);
    quorvex::PackReader reader;
    EXPECT_FALSE(reader.open(source)) << "first " << n << " bytes";
  }
}

}  // namespace
