// CefString: UTF-16 text (wchar_t is 16 bits on Windows) with UTF-8 in and out.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

class CefString {
 public:
  CefString() {}
  CefString(const CefString& s) : str_(s.str_) {}
  CefString(CefString&& s) noexcept : str_(std::move(s.str_)) {}
  CefString(const std::wstring& s) : str_(s) {}
  // A null pointer gives an empty string; std::wstring itself must not be built from null.
  CefString(const wchar_t* s) : str_(s ? s : L"") {}
  CefString(const wchar_t* s, size_t n) : str_(s ? std::wstring(s, n) : std::wstring()) {}
  // UTF-8 input.
  CefString(const std::string& s) : str_(Utf8ToWide(s.data(), s.size())) {}
  CefString(const char* s) : str_(s ? Utf8ToWide(s, std::strlen(s)) : std::wstring()) {}

  CefString& operator=(const CefString& s) {
    str_ = s.str_;
    return *this;
  }
  CefString& operator=(CefString&& s) noexcept {
    str_ = std::move(s.str_);
    return *this;
  }
  CefString& operator=(const std::wstring& s) {
    str_ = s;
    return *this;
  }
  CefString& operator=(const wchar_t* s) {
    str_ = s ? s : L"";
    return *this;
  }
  CefString& operator=(const std::string& s) {
    str_ = Utf8ToWide(s.data(), s.size());
    return *this;
  }
  CefString& operator=(const char* s) {
    str_ = s ? Utf8ToWide(s, std::strlen(s)) : std::wstring();
    return *this;
  }

  // UTF-8 output.
  std::string ToString() const { return WideToUtf8(str_.data(), str_.size()); }
  std::wstring ToWString() const { return str_; }
  operator std::string() const { return ToString(); }
  operator std::wstring() const { return str_; }

  bool FromString(const std::string& s) {
    str_ = Utf8ToWide(s.data(), s.size());
    return true;
  }
  bool FromWString(const std::wstring& s) {
    str_ = s;
    return true;
  }
  bool FromASCII(const char* s) {
    str_.clear();
    for (; s && *s; ++s) str_.push_back(static_cast<unsigned char>(*s));
    return true;
  }

  // The pointer lasts until this string is changed or destroyed, so do not keep one taken from a
  // temporary.
  const wchar_t* c_str() const { return str_.c_str(); }
  size_t length() const { return str_.length(); }
  size_t size() const { return str_.size(); }
  bool empty() const { return str_.empty(); }
  void clear() { str_.clear(); }
  int compare(const CefString& o) const { return str_.compare(o.str_); }
  const std::wstring& wstr() const { return str_; }

  bool operator==(const CefString& o) const { return str_ == o.str_; }
  bool operator!=(const CefString& o) const { return str_ != o.str_; }
  // Orders by code unit, case-sensitive and without regard to locale. The map types built on
  // CefString depend on this order.
  bool operator<(const CefString& o) const { return str_ < o.str_; }
  bool operator==(const wchar_t* o) const { return str_ == (o ? o : L""); }
  bool operator!=(const wchar_t* o) const { return !(*this == o); }
  // Encodes the whole text to UTF-8 for each comparison; a null pointer compares as empty text.
  bool operator==(const char* o) const { return ToString() == (o ? o : ""); }
  bool operator!=(const char* o) const { return !(*this == o); }

  static std::wstring Utf8ToWide(const char* s, size_t n) {
    std::wstring out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      uint32_t cp;
      size_t extra;
      if (c < 0x80) {
        cp = c;
        extra = 0;
      } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
      } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
      } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        extra = 3;
      } else {
        out.push_back(0xFFFD);
        ++i;
        continue;
      }
      if (extra > 0 && i + extra >= n) {
        out.push_back(0xFFFD);
        break;
      }
      bool ok = true;
      for (size_t k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        cp = (cp << 6) | (cc & 0x3F);
      }
      if (!ok) {
        out.push_back(0xFFFD);
        ++i;
        continue;
      }
      i += extra + 1;
      if (cp >= 0x10000 && cp <= 0x10FFFF) {
        cp -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
      } else if (cp > 0x10FFFF) {
        out.push_back(0xFFFD);
      } else {
        out.push_back(static_cast<wchar_t>(cp));
      }
    }
    return out;
  }

  static std::string WideToUtf8(const wchar_t* s, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      uint32_t cp = static_cast<uint16_t>(s[i]);
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n) {
        uint32_t lo = static_cast<uint16_t>(s[i + 1]);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          ++i;
        } else {
          cp = 0xFFFD;
        }
      } else if (cp >= 0xD800 && cp <= 0xDFFF) {
        cp = 0xFFFD;
      }
      if (cp < 0x80)
        out.push_back(static_cast<char>(cp));
      else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      }
    }
    return out;
  }

 private:
  std::wstring str_;
};

typedef std::vector<CefString> CefStringList;
typedef std::map<CefString, CefString> CefStringMap;
typedef std::multimap<CefString, CefString> CefStringMultimap;
