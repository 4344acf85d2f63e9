#pragma once
// Typed reads of request values: a value that is missing or of another type fails the
// read, so the handler fails the request instead of working on a zero.
#include <string>

#include "ipc/wire/instruct.h"
#include "ipc/wire/value.h"

namespace zolv {

inline bool wideValue(const Instruct& request, size_t i, std::wstring* out) {
  if (i >= request.values.size() || request.values.at(i).type != kValueWString) return false;
  *out = request.values.getWString(i);
  return true;
}

inline bool intValue(const Instruct& request, size_t i, int32_t* out) {
  if (i >= request.values.size() || request.values.at(i).type != kValueInt) return false;
  *out = request.values.getInt(i);
  return true;
}

inline bool boolValue(const Instruct& request, size_t i, bool* out) {
  if (i >= request.values.size() || request.values.at(i).type != kValueBool) return false;
  *out = request.values.getBool(i);
  return true;
}

// A byte text (UTF-8 by convention).
inline bool byteValue(const Instruct& request, size_t i, std::string* out) {
  if (i >= request.values.size() || request.values.at(i).type != kValueString) return false;
  *out = request.values.getString(i);
  return true;
}

}  // namespace zolv
