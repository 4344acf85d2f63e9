// Byte form of the engine's host<->page link: little-endian fields, texts as UTF-16
// with a 32-bit length, values tagged with their CefValueType.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "yrq_types.h"
#include "yrq_values.h"

namespace yrq {

// Writer appends fields to a growing byte buffer, and Reader takes them back from a block of
// bytes. Plain fields carry no tag or name, so both sides must make the same sequence of calls.
// Reader checks the bytes left before each read; its first failure sticks, later reads give zeros
// or empty values, and the caller can check failed() once at the end.
class Writer {
 public:
  void u8(uint8_t v) { buf_.push_back(v); }
  void i32(int32_t v) { raw(&v, 4); }
  void u32(uint32_t v) { raw(&v, 4); }
  void i64(int64_t v) { raw(&v, 8); }
  void f64(double v) { raw(&v, 8); }
  void boolean(bool v) { u8(v ? 1 : 0); }
  void str(const CefString& s) {
    // The length counts 16-bit units, not bytes, and no terminator is written: ab becomes the
    // number 2 and then 4 bytes.
    u32(static_cast<uint32_t>(s.length()));
    raw(s.c_str(), s.length() * sizeof(wchar_t));
  }
  void bytes(const void* p, size_t n) {
    u32(static_cast<uint32_t>(n));
    raw(p, n);
  }
  void list(CefRefPtr<CefListValue> v);
  void dict(CefRefPtr<CefDictionaryValue> v);
  std::vector<uint8_t>& data() { return buf_; }

 private:
  void raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    buf_.insert(buf_.end(), b, b + n);
  }
  std::vector<uint8_t> buf_;
};

// Reads fields back; a short or malformed input sets failed() and gives zeros.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  uint8_t u8() {
    uint8_t v = 0;
    raw(&v, 1);
    return v;
  }
  int32_t i32() {
    int32_t v = 0;
    raw(&v, 4);
    return v;
  }
  uint32_t u32() {
    uint32_t v = 0;
    raw(&v, 4);
    return v;
  }
  int64_t i64() {
    int64_t v = 0;
    raw(&v, 8);
    return v;
  }
  double f64() {
    double v = 0;
    raw(&v, 8);
    return v;
  }
  bool boolean() { return u8() != 0; }
  CefString str() {
    uint32_t len = u32();
    if (failed_ || len > (n_ - pos_) / sizeof(wchar_t)) {
      failed_ = true;
      return CefString();
    }
    std::wstring s(reinterpret_cast<const wchar_t*>(p_ + pos_), len);
    pos_ += len * sizeof(wchar_t);
    return CefString(s);
  }
  std::vector<uint8_t> bytes() {
    uint32_t len = u32();
    if (failed_ || len > n_ - pos_) {
      failed_ = true;
      return {};
    }
    std::vector<uint8_t> v(p_ + pos_, p_ + pos_ + len);
    pos_ += len;
    return v;
  }
  CefRefPtr<CefListValue> list(int depth = 0);
  CefRefPtr<CefDictionaryValue> dict(int depth = 0);
  bool failed() const { return failed_; }

 private:
  void raw(void* out, size_t n) {
    if (failed_ || n > n_ - pos_) {
      failed_ = true;
      return;
    }
    std::memcpy(out, p_ + pos_, n);
    pos_ += n;
  }
  bool readValueInto(CefRefPtr<CefListValue> list, int index, CefRefPtr<CefDictionaryValue> dict, const CefString& key,
                     int depth);
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// A key event as kMsgKey and kMsgKeyAfterPage carry it.
inline void writeKey(Writer& w, const CefKeyEvent& k) {
  // readKey() must take the same fields in the same order and widths, so a change here needs the
  // matching change there.
  w.i32(k.type);
  w.u32(k.modifiers);
  w.i32(k.windows_key_code);
  w.i32(k.native_key_code);
  w.boolean(k.is_system_key != 0);
  w.i32(k.character);
  w.i32(k.unmodified_character);
}

inline CefKeyEvent readKey(Reader& r) {
  CefKeyEvent k;
  k.type = static_cast<cef_key_event_type_t>(r.i32());
  k.modifiers = r.u32();
  k.windows_key_code = r.i32();
  k.native_key_code = r.i32();
  k.is_system_key = r.boolean();
  // Characters travel as 32-bit integers and are cut back to wchar_t here.
  k.character = static_cast<wchar_t>(r.i32());
  k.unmodified_character = static_cast<wchar_t>(r.i32());
  return k;
}

}  // namespace yrq
