// Filling a string that a host made: every block comes from, and goes back to, the host's
// own manager, whatever state the host's string was in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/atl/cstringw.h"
#include "platform/atl/default_string_manager.h"

namespace {

// Runs CStringW against a manager that counts its calls and records its live blocks, so a test can
// see where the text is stored as well as what it says. Most tests put a host string into one
// state (nil, shared, too short, locked, out of memory), assign new text, then check the text, the
// reference counts and the call counts. A HostManager has to outlive its strings, because their
// blocks go back to it; each test therefore declares it first.
zolv::wstring16 w(const char16_t* s) {
  zolv::wstring16 out;
  while (*s) out += static_cast<zolv::wchar16>(*s++);
  return out;
}

// A host's manager: counts its calls, knows its live blocks, can be told to run out.
class HostManager final : public atl::StringManager {
 public:
  // The nil header starts with two references of its own, so strings taking and returning theirs
  // never bring it to zero: one empty string makes it 3, and its release makes it 2 again.
  HostManager() { nil_.header = atl::StringData{this, 0, 0, 2}; }
  ~HostManager() { EXPECT_TRUE(live.empty()) << "host blocks leaked"; }

  atl::StringData* Allocate(int nChars, int charSize) override {
    ++allocates;
    // Failure is reported after the call is counted but before a block exists, so live needs no
    // undoing.
    if (outOfMemory) return nullptr;
    auto* d = static_cast<atl::StringData*>(std::malloc(atl::stringBlockBytes(nChars, charSize)));
    *d = atl::StringData{this, 0, nChars, 1};
    live.insert(d);
    return d;
  }
  void Free(atl::StringData* d) override {
    ++frees;
    EXPECT_EQ(d->manager, this);
    // The nil string is a member of the manager, not a malloc block, so it must not reach
    // std::free.
    if (d == &nil_.header) return;
    EXPECT_EQ(live.erase(d), 1u) << "freed a block that is not the host's";
    std::free(d);
  }
  atl::StringData* Reallocate(atl::StringData* d, int nChars, int charSize) override {
    ++reallocates;
    if (outOfMemory) return nullptr;
    // The old address leaves the set before realloc, which may move the block and make that
    // address invalid.
    EXPECT_EQ(live.erase(d), 1u) << "reallocated a block that is not the host's";
    auto* g = static_cast<atl::StringData*>(std::realloc(d, atl::stringBlockBytes(nChars, charSize)));
    g->allocLength = nChars;
    live.insert(g);
    return g;
  }
  atl::StringData* GetNilString() override {
    ++nils;
    // The reference is taken on the caller's behalf, and the caller has to release it.
    nil_.header.addRef();
    return &nil_.header;
  }
  atl::StringManager* Clone() override { return this; }

  // The manager pointer alone is not enough: the block must also be the nil string or still be
  // live.
  bool owns(const atl::CStringW& s) const {
    return s.data()->manager == this && (s.data() == &nil_.header || live.count(s.data()));
  }
  long nilRefs() const { return nil_.header.refs; }

  int allocates = 0, frees = 0, reallocates = 0, nils = 0;
  bool outOfMemory = false;
  std::set<atl::StringData*> live;

 private:
  struct {
    atl::StringData header;
    zolv::wchar16 terminator = 0;
  } nil_;
};

// What the library does with a host's result object: replace its content.
void fill(atl::CStringW* result, const zolv::wstring16& value) { ASSERT_TRUE(result->assign(value)); }

// The inner scope destroys the string while the host still exists, so the free can be counted. The
// single free is the text block, since the nil string's count never falls to zero.
TEST(HostString, EmptyHostStringGetsABlockFromTheHost) {
  HostManager host;
  {
    atl::CStringW s(&host);
    const long nilBefore = host.nilRefs();
    fill(&s, w(u"héllo wörld"));
    EXPECT_EQ(s.length(), 11);
    EXPECT_EQ(s.str(), w(u"héllo wörld"));
    EXPECT_EQ(s.chars()[11], 0);
    EXPECT_TRUE(host.owns(s));
    EXPECT_EQ(host.allocates, 1);
    EXPECT_EQ(host.nilRefs(), nilBefore - 1) << "the nil reference must be given back";
  }
  EXPECT_EQ(host.frees, 1);
}

TEST(HostString, SharedHostStringIsCopiedBeforeWriting) {
  // Shorter than the shared block (would fit in place) and longer (would need growing).
  for (const zolv::wstring16& value : {w(u"rep"), w(u"replaced by more")}) {
    HostManager host;
    {
      atl::CStringW original(w(u"kept here").c_str(), &host);
      atl::CStringW result(original);
      ASSERT_EQ(original.data(), result.data());
      ASSERT_EQ(result.data()->refs, 2);
      fill(&result, value);
      EXPECT_EQ(original.str(), w(u"kept here"));
      EXPECT_EQ(result.str(), value);
      EXPECT_EQ(original.data()->refs, 1);
      EXPECT_EQ(result.data()->refs, 1);
      EXPECT_TRUE(host.owns(result));
      // One block was allocated for original and one for the fork; copying the string only added a
      // reference.
      EXPECT_EQ(host.allocates, 2);
    }
    EXPECT_EQ(host.frees, 2);
  }
}

TEST(HostString, ShortHostStringIsGrownByItsManagerAndLongOneReused) {
  HostManager host;
  atl::CStringW s(w(u"ab").c_str(), &host);
  const zolv::wstring16 longText(1000, 'x');
  fill(&s, longText);
  EXPECT_EQ(s.str(), longText);
  EXPECT_EQ(host.reallocates, 1);
  EXPECT_TRUE(host.owns(s));

  // Snapshot of the calls so far; the shorter text must not add to it.
  const int calls = host.allocates + host.reallocates + host.frees;
  const atl::StringData* block = s.data();
  fill(&s, w(u"short"));
  EXPECT_EQ(s.str(), w(u"short"));
  EXPECT_EQ(s.data(), block) << "a block that is large enough is written in place";
  EXPECT_EQ(host.allocates + host.reallocates + host.frees, calls);
}

// A caller holds the raw pointer from lockBuffer, so the block must not move while its count is
// -1. The new 8 units fit into the 40 already there.
TEST(HostString, LockedHostStringIsWrittenInPlaceAndStaysLocked) {
  HostManager host;
  atl::CStringW s(zolv::wstring16(40, 'a').c_str(), &host);
  zolv::wchar16* locked = s.lockBuffer();
  ASSERT_NE(locked, nullptr);
  atl::CStringW copy(s);  // a locked block is copied, never shared
  EXPECT_NE(copy.data(), s.data());

  fill(&s, w(u"in place"));
  EXPECT_EQ(s.chars(), locked);
  EXPECT_EQ(s.data()->refs, -1);
  EXPECT_EQ(s.str(), w(u"in place"));
  ASSERT_TRUE(s.assign(nullptr, 0));
  EXPECT_EQ(s.chars(), locked) << "emptying a locked string keeps its block";
  EXPECT_EQ(s.length(), 0);
  EXPECT_EQ(copy.str(), zolv::wstring16(40, 'a'));
  s.unlockBuffer();
  EXPECT_EQ(s.data()->refs, 1);
}

TEST(HostString, EmptyingGivesTheHostsNilString) {
  HostManager host;
  atl::CStringW s(w(u"text").c_str(), &host);
  const int nils = host.nils;
  ASSERT_TRUE(s.assign(w(u"")));
  EXPECT_EQ(s.length(), 0);
  EXPECT_EQ(host.nils, nils + 1);
  // The block that held "text" has gone back to the host, and the string now refers to the nil
  // string.
  EXPECT_EQ(host.frees, 1);
  EXPECT_TRUE(host.owns(s));
}

// Both strings need a new block, one because it is shared and the other because it is on the nil
// string. A refused allocation must leave the old reference in place.
TEST(HostString, OutOfMemoryLeavesTheStringAsItWas) {
  HostManager host;
  atl::CStringW shared(w(u"one").c_str(), &host);
  atl::CStringW s(shared);
  host.outOfMemory = true;
  EXPECT_FALSE(s.assign(w(u"a much longer text")));
  EXPECT_EQ(s.str(), w(u"one"));
  EXPECT_EQ(s.data(), shared.data());
  atl::CStringW alone(&host);
  EXPECT_FALSE(alone.assign(w(u"x")));
  EXPECT_TRUE(alone.isEmpty());
  host.outOfMemory = false;
}

TEST(HostString, TextFromInsideTheStringSurvivesItsMove) {
  HostManager host;
  atl::CStringW original(w(u"0123456789").c_str(), &host);
  atl::CStringW s(original);  // shared: assigning forks first
  // The source points into the block that s is about to leave. The reference held by original
  // keeps that block alive, so units 4 to 6 can still be read as "456".
  ASSERT_TRUE(s.assign(s.chars() + 4, 3));
  EXPECT_EQ(s.str(), w(u"456"));
  EXPECT_EQ(original.str(), w(u"0123456789"));
}

TEST(HostString, StringsOfTheDefaultManagerNeverReachAHostManager) {
  HostManager host;
  atl::CStringW ours(w(u"ours").c_str());
  EXPECT_EQ(ours.data()->manager, atl::defaultStringManager());
  atl::CStringW theirs(&host);
  theirs = ours;  // shares our block; no call to the host
  EXPECT_EQ(theirs.str(), w(u"ours"));
  // Nil calls are left out of the sum because constructing theirs on the host may ask for its nil
  // string.
  EXPECT_EQ(host.allocates + host.reallocates, 0);
}

}  // namespace
