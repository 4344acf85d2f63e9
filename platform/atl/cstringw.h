#pragma once
// A wide string with the object layout hosts of this platform pass as CStringW: one pointer
// to the characters, which follow a StringData header. Every change goes through the
// manager that the header names, so a string the host made and passed in stays the host's:
// shared blocks are copied before writing, locked blocks are written in place, and a block
// that is too short is grown by its own manager.
//
// Not thread-safe as an object (like the host's own); the reference count is atomic, so
// strings sharing one block may live on different threads.
#include "ipc/wire/wide.h"
#include "platform/atl/string_data.h"

namespace atl {

class CStringW {
 public:
  // Empty, with the nil string of the default manager.
  CStringW();
  // Empty, with the nil string of the given manager.
  explicit CStringW(StringManager* manager);
  CStringW(const zolv::wchar16* text, StringManager* manager = nullptr);
  // Shares the other's block unless it is locked; a locked block is copied.
  CStringW(const CStringW& other);
  CStringW& operator=(const CStringW& other);
  ~CStringW();

  // Replaces the content with length characters at text (which may lie inside this string).
  // False when the manager cannot give memory or the length is negative or too large; the
  // string is then unchanged.
  bool assign(const zolv::wchar16* text, int length);
  bool assign(const zolv::wchar16* text);
  bool assign(const zolv::wstring16& text) { return assign(text.data(), static_cast<int>(text.size())); }
  // Empty again: the manager's nil string, or a zero length in place when locked.
  bool empty();

  int length() const { return data()->dataLength; }
  bool isEmpty() const { return length() == 0; }
  const zolv::wchar16* chars() const { return chars_; }
  zolv::wstring16 str() const { return zolv::wstring16(chars_, static_cast<size_t>(length())); }

  // The owner's lock: the block becomes unshared and stays at its address until unlocked.
  zolv::wchar16* lockBuffer();
  void unlockBuffer();

  StringData* data() const { return reinterpret_cast<StringData*>(chars_) - 1; }

 private:
  // Makes the block unshared and able to hold nChars characters, keeping the content.
  bool prepareWrite(int nChars);
  bool fork(int nChars);
  bool grow(int nChars);
  void attach(StringData* data) { chars_ = data->chars(); }
  void setLength(int nChars);
  bool copyFrom(const CStringW& other);

  zolv::wchar16* chars_;
};

static_assert(sizeof(CStringW) == sizeof(void*), "a CStringW is one pointer");

}  // namespace atl
