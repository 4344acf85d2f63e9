#pragma once
// The file: address of a page written to disk, for test hosts built on the library's
// header alone as well as for in-process ones.
#include <string>

#include "yrq_string.h"

namespace tessark_test {

inline std::string fileUrl(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  return "file:///" + CefString(path).ToString();
}

}  // namespace tessark_test
