/*
 * Serves positioned reads from a disk file, each checked against the size that open recorded once.
 */
#include "platform/pack/file_source.h"

namespace quorvex {

FileSource::~FileSource() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

bool FileSource::open(const wchar_t* path) {
  file_ = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  // A failure here leaves the handle in file_ for the destructor to close.
  if (GetFileType(file_) != FILE_TYPE_DISK || !GetFileSizeEx(file_, &size) || size.QuadPart < 0) return false;
  size_ = static_cast<uint64_t>(size.QuadPart);
  return true;
}

bool FileSource::read(uint64_t offset, void* dst, size_t n) {
  if (file_ == INVALID_HANDLE_VALUE || offset > size_ || n > size_ - offset) return false;
  auto* out = static_cast<uint8_t*>(dst);
  while (n) {
    // ReadFile counts in a DWORD, so a larger n is read in pieces of at most 1 GiB.
    const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    // The position travels with each call, split into two 32-bit halves, so no separate seek is
    // needed.
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // The file may shrink under us: a short read fails instead of leaving bytes unset.
    if (!ReadFile(file_, out, chunk, &got, &at) || got != chunk) return false;
    out += chunk;
    offset += chunk;
    n -= chunk;
  }
  return true;
}

}  // namespace quorvex
