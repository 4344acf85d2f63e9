#pragma once
// The byte form of a message: a 32-bit payload size, then the payload, every item
// padded with zeros to a multiple of 4 bytes. No Windows header: builds natively too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ipc/wire/wide.h"

namespace zolv {

class Pickle {
 public:
  static constexpr uint32_t kHeaderSize = 4;
  static constexpr uint32_t kInitialCapacity = 64;
  static constexpr uint32_t kCapacityStep = 64;
  // Capacity of a read-only view, which owns nothing.
  static constexpr uint32_t kCapacityReadOnly = 0xFFFFFFFFu;

  // An empty writable pickle: capacity 64, payload size 0, all bytes zero.
  Pickle();
  // A read-only view of bytes owned by someone else; see the header rule in pickle.cpp.
  Pickle(const void* data, size_t length);
  ~Pickle();

  Pickle(const Pickle&) = delete;
  Pickle& operator=(const Pickle&) = delete;

  bool readOnly() const { return capacity_ == kCapacityReadOnly; }

  // Makes room for `payloadBytes` of payload in one step, so that a big message is not
  // copied through every doubling on its way in. Writes nothing.
  void reserve(size_t payloadBytes);
  // Appends one item of `length` bytes, zero-padded to a multiple of 4.
  void writeBytes(const void* data, size_t length);
  void writeInt(int32_t v) { writeBytes(&v, sizeof v); }
  void writeInt64(int64_t v) { writeBytes(&v, sizeof v); }
  void writeDouble(double v) { writeBytes(&v, sizeof v); }
  void writeBool(bool v) { writeInt(v ? 1 : 0); }
  void writeString(const std::string& s);
  void writeString16(const wstring16& s);

  // The whole buffer, size word included: what travels.
  const char* data() const { return buffer_; }
  size_t size() const { return headerSize_ + payloadSize(); }

  uint32_t headerSize() const { return headerSize_; }
  uint32_t capacity() const { return capacity_; }
  uint32_t payloadSize() const;
  const char* payload() const { return buffer_ + headerSize_; }

 private:
  void growTo(uint32_t capacity);

  char* buffer_ = nullptr;
  uint32_t headerSize_ = 0;
  uint32_t capacity_ = 0;
  uint32_t writeOffset_ = 0;
};

// A read cursor over a pickle's payload. A failed read moves the cursor to the end, so
// every later read fails as well.
class PickleIterator {
 public:
  explicit PickleIterator(const Pickle& pickle);

  bool readInt(int32_t* out);
  bool readBool(bool* out);
  bool readInt64(int64_t* out);
  bool readDouble(double* out);
  bool readBytes(const char** out, int32_t length);
  bool readString(std::string* out);
  bool readString16(wstring16* out);

  uint32_t remaining() const { return end_ - index_; }
  bool atEnd() const { return index_ >= end_; }

 private:
  const char* take(uint32_t size);

  const char* payload_;
  uint32_t index_ = 0;
  uint32_t end_ = 0;
};

}  // namespace zolv
