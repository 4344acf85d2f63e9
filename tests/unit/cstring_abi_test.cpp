// A host string manager laid out the way the platform's usual compiler lays one out: a
// table of five thiscall functions (this in ecx, arguments on the stack, popped by the
// callee). The library must call exactly these slots in this convention; a slip in slot
// order or convention corrupts the stack or the counts below.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/atl/cstringw.h"
#include "platform/atl/default_string_manager.h"

#if defined(__i386__)
namespace {

#define HOST_CALL __attribute__((thiscall))

struct ForeignManager {
  void* const* vtable;
  int allocates, frees, reallocates, nils, clones;
  atl::StringData nil;
  wchar_t nilChar;
};

atl::StringData* HOST_CALL hostAllocate(ForeignManager* self, int nChars, int charSize) {
  ++self->allocates;
  auto* d = static_cast<atl::StringData*>(std::malloc(atl::stringBlockBytes(nChars, charSize)));
  *d = atl::StringData{reinterpret_cast<atl::StringManager*>(self), 0, nChars, 1};
  return d;
}
void HOST_CALL hostFree(ForeignManager* self, atl::StringData* d) {
  ++self->frees;
  if (d != &self->nil) std::free(d);
}
atl::StringData* HOST_CALL hostReallocate(ForeignManager* self, atl::StringData* d, int nChars, int charSize) {
  ++self->reallocates;
  auto* g = static_cast<atl::StringData*>(std::realloc(d, atl::stringBlockBytes(nChars, charSize)));
  g->allocLength = nChars;
  return g;
}
atl::StringData* HOST_CALL hostGetNil(ForeignManager* self) {
  ++self->nils;
  ++self->nil.refs;
  return &self->nil;
}
ForeignManager* HOST_CALL hostClone(ForeignManager* self) {
  ++self->clones;
  return self;
}

void* const kHostVtable[] = {reinterpret_cast<void*>(&hostAllocate), reinterpret_cast<void*>(&hostFree),
                             reinterpret_cast<void*>(&hostReallocate), reinterpret_cast<void*>(&hostGetNil),
                             reinterpret_cast<void*>(&hostClone)};

// The host's string: a pointer to its manager's nil characters.
struct HostString {
  wchar_t* chars;
};

TEST(HostStringAbi, LibraryFillsAHostStringThroughTheHostsTable) {
  ForeignManager host = {kHostVtable, 0, 0, 0, 0, 0, {nullptr, 0, 0, 2}, 0};
  host.nil.manager = reinterpret_cast<atl::StringManager*>(&host);
  HostString hostString{hostGetNil(&host)->chars()};
  host.nils = 0;

  // The host passes its object; the library sees a CStringW at the same address.
  auto* result = reinterpret_cast<atl::CStringW*>(&hostString);
  ASSERT_TRUE(result->assign(L"first answer"));
  EXPECT_EQ(host.clones, 1);
  EXPECT_EQ(host.allocates, 1);
  ASSERT_TRUE(result->assign(std::wstring(300, L'z')));
  EXPECT_EQ(host.reallocates, 1);
  ASSERT_TRUE(result->assign(L""));
  EXPECT_EQ(host.nils, 1);
  EXPECT_EQ(host.frees, 1);
  EXPECT_EQ(hostString.chars, host.nil.chars());

  ASSERT_TRUE(result->assign(L"last"));
  const atl::StringData* header = reinterpret_cast<const atl::StringData*>(hostString.chars) - 1;
  EXPECT_EQ(header->dataLength, 4);
  EXPECT_EQ(std::wstring(hostString.chars), L"last");
  EXPECT_EQ(host.nil.refs, 2) << "every nil reference taken was given back";
  reinterpret_cast<atl::StringData*>(hostString.chars)[-1].release();
  EXPECT_EQ(host.frees, 2);
}

}  // namespace
#endif
