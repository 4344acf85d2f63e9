#include "ipc/wire/pickle.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "ipc/wire/kept_blocks.h"

namespace zolv {

namespace {
constexpr uint32_t alignUp(uint32_t n, uint32_t to) { return (n + to - 1) / to * to; }

uint32_t loadU32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
}  // namespace

Pickle::Pickle()
    : buffer_(static_cast<char*>(std::calloc(1, kHeaderSize + kInitialCapacity))),
      headerSize_(kHeaderSize),
      capacity_(kInitialCapacity) {
  if (!buffer_) throw std::bad_alloc();
}

Pickle::Pickle(const void* data, size_t length)
    : buffer_(static_cast<char*>(const_cast<void*>(data))), capacity_(kCapacityReadOnly) {
  // The header is whatever precedes the last `payload size` bytes; it must fit the data
  // and keep the payload aligned, or the view has no payload at all.
  if (data && length >= kHeaderSize && length <= 0xFFFFFFFFu) {
    uint32_t header = static_cast<uint32_t>(length) - loadU32(buffer_);
    if (header <= length && header % 4 == 0) headerSize_ = header;
  }
}

Pickle::~Pickle() {
  if (readOnly()) return;
  keepBuffer(buffer_, capacity_);  // a big one is kept for the next big message
}

uint32_t Pickle::payloadSize() const { return headerSize_ == 0 ? 0 : loadU32(buffer_); }

void Pickle::growTo(uint32_t capacity) {
  char* bigger = static_cast<char*>(std::realloc(buffer_, kHeaderSize + capacity));
  if (!bigger) throw std::bad_alloc();
  // New space is zeroed so no byte of the buffer is ever left uninitialised.
  std::memset(bigger + kHeaderSize + capacity_, 0, capacity - capacity_);
  buffer_ = bigger;
  capacity_ = capacity;
}

void Pickle::reserve(size_t payloadBytes) {
  if (readOnly() || payloadBytes <= capacity_) return;
  if (payloadBytes > 0x7FFFFFF0u) throw std::bad_alloc();
  const uint32_t wanted = alignUp(static_cast<uint32_t>(payloadBytes), kCapacityStep);
  if (wanted >= kMinKeptBytes) {
    const std::pair<char*, uint32_t> reused = takeKeptBuffer(wanted);
    if (reused.first) {
      std::memcpy(reused.first, buffer_, kHeaderSize + writeOffset_);
      std::free(buffer_);
      buffer_ = reused.first;
      capacity_ = reused.second;
      return;
    }
  }
  growTo(wanted);
}

void Pickle::writeBytes(const void* data, size_t length) {
  if (readOnly() || length == 0) return;
  if (length > 0x7FFFFFF0u - writeOffset_) throw std::bad_alloc();
  const uint32_t aligned = alignUp(static_cast<uint32_t>(length), 4);
  const uint32_t newSize = writeOffset_ + aligned;
  if (newSize > capacity_) {
    const uint32_t grown = capacity_ * 2 > newSize ? capacity_ * 2 : newSize;
    growTo(alignUp(grown, kCapacityStep));
  }
  char* at = buffer_ + kHeaderSize + writeOffset_;
  std::memcpy(at, data, length);
  std::memset(at + length, 0, aligned - length);
  std::memcpy(buffer_, &newSize, sizeof newSize);
  writeOffset_ = newSize;
}

void Pickle::writeString(const std::string& s) {
  writeInt(static_cast<int32_t>(s.size()));
  writeBytes(s.data(), s.size());
}

void Pickle::writeString16(const wstring16& s) {
  writeInt(static_cast<int32_t>(s.size()));
  writeBytes(s.data(), s.size() * sizeof(wchar16));
}

PickleIterator::PickleIterator(const Pickle& pickle) : payload_(pickle.payload()), end_(pickle.payloadSize()) {}

const char* PickleIterator::take(uint32_t size) {
  if (remaining() < size) {
    index_ = end_;
    return nullptr;
  }
  const char* item = payload_ + index_;
  const uint32_t step = alignUp(size, 4);
  index_ = step > remaining() ? end_ : index_ + step;
  return item;
}

bool PickleIterator::readInt(int32_t* out) {
  const char* p = take(sizeof *out);
  if (!p) return false;
  std::memcpy(out, p, sizeof *out);
  return true;
}

bool PickleIterator::readBool(bool* out) {
  const char* p = take(4);
  if (!p) return false;
  *out = p[0] != 0;
  return true;
}

bool PickleIterator::readInt64(int64_t* out) {
  const char* p = take(sizeof *out);
  if (!p) return false;
  std::memcpy(out, p, sizeof *out);
  return true;
}

bool PickleIterator::readDouble(double* out) {
  int64_t bits;
  if (!readInt64(&bits)) return false;
  std::memcpy(out, &bits, sizeof *out);
  return true;
}

bool PickleIterator::readBytes(const char** out, int32_t length) {
  if (length < 0) {
    index_ = end_;
    return false;
  }
  const char* p = take(static_cast<uint32_t>(length));
  if (!p) return false;
  *out = p;
  return true;
}

bool PickleIterator::readString(std::string* out) {
  int32_t count;
  const char* p;
  if (!readInt(&count) || !readBytes(&p, count)) return false;
  const size_t length = static_cast<size_t>(count);
  if (length >= kMinKeptBytes && out->capacity() < length) {
    std::string kept = takeKeptString(length);
    if (kept.capacity() >= length) out->swap(kept);
  }
  out->assign(p, length);
  return true;
}

bool PickleIterator::readString16(wstring16* out) {
  int32_t count;
  if (!readInt(&count)) return false;
  if (count < 0 || count > 0x3FFFFFFF) {  // count * 2 must fit a signed 32-bit number
    index_ = end_;
    return false;
  }
  const char* p;
  if (!readBytes(&p, count * 2)) return false;
  out->resize(static_cast<size_t>(count));
  std::memcpy(&(*out)[0], p, static_cast<size_t>(count) * 2);
  return true;
}

}  // namespace zolv
