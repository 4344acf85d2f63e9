#pragma once
// Request values of the host handler tests, written as a list of plain literals:
// L"wide", "bytes" (UTF-8), 7, true.
#include <string>
#include <vector>

#include "ipc/wire/instruct.h"

namespace tessark_test {

struct RequestValue {
  enum Kind { kWide, kBytes, kInt, kBool } kind;
  std::wstring wide;
  std::string bytes;
  int number = 0;
  // The constructors are deliberately not explicit, so a braced list of mixed literals converts by
  // itself.
  RequestValue(const wchar_t* t) : kind(kWide), wide(t) {}
  RequestValue(const std::wstring& t) : kind(kWide), wide(t) {}
  RequestValue(const char* t) : kind(kBytes), bytes(t) {}
  RequestValue(int n) : kind(kInt), number(n) {}
  // Shares the number field as 0 or 1; kind alone tells a flag from an int.
  RequestValue(bool b) : kind(kBool), number(b) {}
};

inline void makeRequest(zolv::Instruct* request, const char* name, const std::vector<RequestValue>& values) {
  request->setName(name);
  for (const RequestValue& v : values) {
    if (v.kind == RequestValue::kWide)
      request->values.appendWString(v.wide);
    else if (v.kind == RequestValue::kBytes)
      request->values.appendString(v.bytes);
    else if (v.kind == RequestValue::kInt)
      request->values.appendInt(v.number);
    else
      request->values.appendBool(v.number != 0);
  }
}

}  // namespace tessark_test
