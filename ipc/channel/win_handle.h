#pragma once
// Small owners of Windows kernel objects: each closes its handle when it goes.
#include <windows.h>

#include <utility>

namespace zolv {

// Owns one handle; both null and INVALID_HANDLE_VALUE mean none.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE h) : handle_(h) {}
  ~ScopedHandle() { reset(); }
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE release() { return std::exchange(handle_, nullptr); }
  void reset(HANDLE h = nullptr) {
    if (valid()) ::CloseHandle(handle_);
    handle_ = h;
  }

 private:
  HANDLE handle_ = nullptr;
};

// An unnamed event.
class Event {
 public:
  enum Reset { kAuto = FALSE, kManual = TRUE };
  explicit Event(Reset reset, bool initiallySet = false)
      : handle_(::CreateEventW(nullptr, reset, initiallySet ? TRUE : FALSE, nullptr)) {}

  HANDLE get() const { return handle_.get(); }
  void set() { ::SetEvent(handle_.get()); }
  void reset() { ::ResetEvent(handle_.get()); }
  bool isSet() const { return ::WaitForSingleObject(handle_.get(), 0) == WAIT_OBJECT_0; }
  // True when the event was set within `ms`.
  bool wait(DWORD ms) const { return ::WaitForSingleObject(handle_.get(), ms) == WAIT_OBJECT_0; }

 private:
  ScopedHandle handle_;
};

// A critical section usable with std::lock_guard.
class CriticalSection {
 public:
  CriticalSection() { ::InitializeCriticalSection(&section_); }
  ~CriticalSection() { ::DeleteCriticalSection(&section_); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void lock() { ::EnterCriticalSection(&section_); }
  void unlock() { ::LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

}  // namespace zolv
