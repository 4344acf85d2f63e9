#pragma once
// The header in front of the characters of every CStringW, laid out as hosts built with the
// platform's usual compiler lay it out (16 bytes on 32-bit Windows), and the string manager
// interface that the header names. Whoever made a string owns its manager; the library only
// calls it.
#include <cstddef>

#include "ipc/wire/wide.h"

namespace atl {

struct StringData;

// Virtual slots in this order, member calling convention of the platform (thiscall on
// 32-bit Windows, which mingw uses for members by default). No virtual destructor: a
// host's vtable has no slot for one.
class StringManager {
 public:
  // A block for nChars characters of charSize bytes plus the terminator, with manager =
  // this, refs 1, dataLength 0, allocLength >= nChars; null when out of memory.
  virtual StringData* Allocate(int nChars, int charSize) = 0;
  virtual void Free(StringData* data) = 0;
  // Grows (or shrinks) an unshared block, keeping its header and characters; null when out
  // of memory, the old block then unchanged.
  virtual StringData* Reallocate(StringData* data, int nChars, int charSize) = 0;
  // The shared empty string of this manager, with one more reference for the caller.
  virtual StringData* GetNilString() = 0;
  // The manager for new strings made from one of this manager's strings.
  virtual StringManager* Clone() = 0;

 protected:
  ~StringManager() = default;
};

struct StringData {
  StringManager* manager;
  int dataLength;   // characters, without the terminator
  int allocLength;  // characters the block holds, without the terminator
  long refs;        // 1 alone, > 1 shared, < 0 locked by its owner (never shared)

  zolv::wchar16* chars() { return reinterpret_cast<zolv::wchar16*>(this + 1); }
  bool isShared() const { return refs > 1; }
  bool isLocked() const { return refs < 0; }
  void addRef() { __atomic_add_fetch(&refs, 1, __ATOMIC_ACQ_REL); }
  // Drops one reference; the last one hands the block back to its manager.
  void release() {
    if (__atomic_sub_fetch(&refs, 1, __ATOMIC_ACQ_REL) <= 0) manager->Free(this);
  }
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(StringData) == 16, "string header must match the hosts' layout");
static_assert(offsetof(StringData, dataLength) == 4 && offsetof(StringData, allocLength) == 8 &&
                  offsetof(StringData, refs) == 12,
              "string header must match the hosts' layout");
#endif

}  // namespace atl
