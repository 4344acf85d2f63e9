#include "platform/atl/cstringw.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/atl/default_string_manager.h"

namespace atl {
namespace {

constexpr int kCharSize = static_cast<int>(sizeof(zolv::wchar16));
// The largest length whose block size still fits in an int.
constexpr int kMaxLength = (INT_MAX - static_cast<int>(sizeof(StringData))) / kCharSize - 1;

int textLength(const zolv::wchar16* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n > static_cast<size_t>(kMaxLength) ? -1 : static_cast<int>(n);
}

}  // namespace

CStringW::CStringW() : CStringW(static_cast<StringManager*>(nullptr)) {}

CStringW::CStringW(StringManager* manager) { attach((manager ? manager : defaultStringManager())->GetNilString()); }

CStringW::CStringW(const zolv::wchar16* text, StringManager* manager) : CStringW(manager) {
  if (text) assign(text);
}

CStringW::CStringW(const CStringW& other) : CStringW(other.data()->manager ? other.data()->manager->Clone() : nullptr) {
  copyFrom(other);
}

CStringW& CStringW::operator=(const CStringW& other) {
  if (this != &other) copyFrom(other);
  return *this;
}

CStringW::~CStringW() { data()->release(); }

bool CStringW::copyFrom(const CStringW& other) {
  StringData* theirs = other.data();
  StringData* mine = data();
  if (theirs == mine) return true;
  // A locked block stays its owner's alone; a block without a manager cannot be released.
  if (theirs->isLocked() || mine->isLocked() || !theirs->manager) return assign(other.chars_, theirs->dataLength);
  theirs->addRef();
  mine->release();
  attach(theirs);
  return true;
}

bool CStringW::assign(const zolv::wchar16* text) {
  if (!text) return empty();
  const int n = textLength(text);
  return n >= 0 && assign(text, n);
}

bool CStringW::assign(const zolv::wchar16* text, int length) {
  if (length < 0 || length > kMaxLength || (length && !text)) return false;
  if (length == 0) return empty();
  // Text inside our own block moves with it when the block is copied or grown.
  const uintptr_t at = reinterpret_cast<uintptr_t>(text);
  const uintptr_t start = reinterpret_cast<uintptr_t>(chars_);
  const bool inside = at >= start && at <= start + static_cast<uintptr_t>(data()->dataLength) * kCharSize;
  const uintptr_t offset = at - start;
  if (!prepareWrite(length)) return false;
  const zolv::wchar16* source =
      inside ? reinterpret_cast<const zolv::wchar16*>(reinterpret_cast<uintptr_t>(chars_) + offset) : text;
  std::memmove(chars_, source, static_cast<size_t>(length) * kCharSize);
  setLength(length);
  return true;
}

bool CStringW::empty() {
  StringData* old = data();
  if (old->dataLength == 0) return true;
  if (old->isLocked()) {
    setLength(0);
    return true;
  }
  // Fetched before the old block is released: if there is no nil string, the old block is still
  // held and can take a zero length instead.
  StringData* nil = old->manager->GetNilString();
  if (!nil) {
    if (!prepareWrite(0)) return false;
    setLength(0);
    return true;
  }
  old->release();
  attach(nil);
  return true;
}

zolv::wchar16* CStringW::lockBuffer() {
  if (!prepareWrite(length())) return nullptr;
  // A negative count makes copyFrom duplicate the text instead of sharing the block. Locks do not
  // nest: one unlockBuffer ends them however many were taken.
  data()->refs = -1;
  return chars_;
}

void CStringW::unlockBuffer() {
  if (data()->isLocked()) data()->refs = 1;
}

bool CStringW::prepareWrite(int nChars) {
  StringData* old = data();
  if (!old->manager) return false;
  if (!old->isShared() && old->allocLength >= nChars) return true;
  // Never shrink below the content: it is kept while the block changes.
  if (old->dataLength > nChars) nChars = old->dataLength;
  return old->isShared() ? fork(nChars) : grow(nChars);
}

// Moves this string to a private copy from the manager that Clone gives. The old reference is
// dropped only once the copy is complete, so a failure changes nothing.
bool CStringW::fork(int nChars) {
  StringData* old = data();
  StringManager* manager = old->manager->Clone();
  if (!manager) return false;
  StringData* fresh = manager->Allocate(nChars, kCharSize);
  if (!fresh) return false;
  if (fresh->allocLength < nChars) {
    manager->Free(fresh);
    return false;
  }
  const int keep = old->dataLength < nChars ? old->dataLength : nChars;
  std::memcpy(fresh->chars(), old->chars(), static_cast<size_t>(keep) * kCharSize);
  fresh->chars()[keep] = 0;
  fresh->dataLength = keep;
  old->release();
  attach(fresh);
  return true;
}

bool CStringW::grow(int nChars) {
  StringData* old = data();
  // Half as much again, so repeated appends stay linear; the exact size when that fails.
  const int have = old->allocLength;
  // Comparing with kMaxLength - have / 2 keeps the sum from overflowing. With 10 held and 12
  // needed this asks for 15; with 40 needed, for 40.
  int wanted = have > kMaxLength - have / 2 ? kMaxLength : have + have / 2;
  if (wanted < nChars) wanted = nChars;
  StringData* grown = old->manager->Reallocate(old, wanted, kCharSize);
  if (!grown && wanted != nChars) grown = old->manager->Reallocate(old, nChars, kCharSize);
  if (!grown) return false;
  if (grown->allocLength < nChars) {
    // The old block may be gone after Reallocate, so chars_ must follow the new one even when it
    // is too short.
    attach(grown);
    return false;
  }
  attach(grown);
  return true;
}

// The block must be writable with allocLength of at least nChars, as the terminator goes at index
// nChars.
void CStringW::setLength(int nChars) {
  data()->dataLength = nChars;
  chars_[nChars] = 0;
}

}  // namespace atl
