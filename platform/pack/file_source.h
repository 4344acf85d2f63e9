#pragma once
// A pack file opened for reading: the handle is owned and closed by the object.
#include <windows.h>

#include "platform/pack/pack_source.h"

namespace quorvex {

class FileSource : public PackSource {
 public:
  FileSource() = default;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override;

  // Opens an existing disk file; pipes, devices and folders are refused.
  bool open(const wchar_t* path);
  uint64_t size() const override { return size_; }
  bool read(uint64_t offset, void* dst, size_t n) override;

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  uint64_t size_ = 0;
};

}  // namespace quorvex
