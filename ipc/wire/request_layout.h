#pragma once
// The layout of one request: its name and the types of its values in order. The side
// that sends the request writes it with `write` and the side that serves it reads it
// with `read`, so both follow the one declaration in requests_to_host.h or
// requests_to_page.h. Portable.
#include <cstdint>
#include <string>

#include "ipc/wire/instruct.h"
#include "ipc/wire/method_name.h"
#include "ipc/wire/value.h"
#include "ipc/wire/wide.h"

namespace zolv {

// How one value type is appended and read back.
template <typename T>
struct ValueOf;

template <>
struct ValueOf<bool> {
  static constexpr ValueType kType = kValueBool;
  static void append(zolv_value_list& list, bool v) { list.appendBool(v); }
  static bool get(const zolv_value_list& list, size_t i) { return list.getBool(i); }
};
template <>
struct ValueOf<int32_t> {
  static constexpr ValueType kType = kValueInt;
  static void append(zolv_value_list& list, int32_t v) { list.appendInt(v); }
  static int32_t get(const zolv_value_list& list, size_t i) { return list.getInt(i); }
};
template <>
struct ValueOf<double> {
  static constexpr ValueType kType = kValueDouble;
  static void append(zolv_value_list& list, double v) { list.appendDouble(v); }
  static double get(const zolv_value_list& list, size_t i) { return list.getDouble(i); }
};
// A byte text, UTF-8 by convention.
template <>
struct ValueOf<std::string> {
  static constexpr ValueType kType = kValueString;
  static void append(zolv_value_list& list, const std::string& v) { list.appendString(v); }
  static const std::string& get(const zolv_value_list& list, size_t i) { return list.getString(i); }
};
template <>
struct ValueOf<wstring16> {
  static constexpr ValueType kType = kValueWString;
  static void append(zolv_value_list& list, const wstring16& v) { list.appendWString(v); }
  static const wstring16& get(const zolv_value_list& list, size_t i) { return list.getWString(i); }
};
template <>
struct ValueOf<int64_t> {
  static constexpr ValueType kType = kValueInt64;
  static void append(zolv_value_list& list, int64_t v) { list.appendInt64(v); }
  static int64_t get(const zolv_value_list& list, size_t i) { return list.getInt64(i); }
};

// Value i of the request as a T: false when it is missing or of another type, so the
// server fails the request instead of working on a zero.
template <typename T>
bool readValue(const Instruct& request, size_t i, T* out) {
  if (i >= request.values.size() || request.values.at(i).type != ValueOf<T>::kType) return false;
  *out = ValueOf<T>::get(request.values, i);
  return true;
}

template <typename... Values>
class RequestLayout {
 public:
  // A request named after the method that sends it: "Class::method" gives "method".
  static constexpr RequestLayout sentBy(const char* qualifiedName) { return RequestLayout(qualifiedName, true); }
  // A request named by a constant.
  static constexpr RequestLayout named(const char* name) { return RequestLayout(name, false); }

  std::string name() const { return qualified_ ? methodNameOf(text_) : std::string(text_); }
  // The key of the request's handler on the serving side.
  std::string handlerKey() const { return handlerKeyOf(name()); }
  bool names(const Instruct& request) const { return request.name == name(); }

  // Names the request and appends the values in order.
  void write(Instruct* request, const Values&... values) const {
    request->setName(name());
    (ValueOf<Values>::append(request->values, values), ...);
  }
  // Reads every value in order; false at the first that is missing or of another type.
  bool read(const Instruct& request, Values*... values) const {
    size_t i = 0;
    (void)request;
    (void)i;
    return (readValue(request, i++, values) && ...);
  }

 private:
  constexpr RequestLayout(const char* text, bool qualified) : text_(text), qualified_(qualified) {}

  const char* text_;
  bool qualified_;
};

}  // namespace zolv
