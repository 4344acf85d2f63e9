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

// How one value type is appended and read back: its type tag, the field that holds it
// and the list's append for it.
template <typename T, ValueType Type, T zolv_value::*Field, void (zolv_value_list::*Append)(const T&)>
struct ValueIo {
  static constexpr ValueType kType = Type;
  static void append(zolv_value_list& list, const T& v) { (list.*Append)(v); }
  static const T& get(const zolv_value_list& list, size_t i) { return list.at(i).*Field; }
};

template <typename T>
struct ValueOf;
template <>
struct ValueOf<bool> : ValueIo<bool, kValueBool, &zolv_value::boolValue, &zolv_value_list::appendBool> {};
template <>
struct ValueOf<int32_t> : ValueIo<int32_t, kValueInt, &zolv_value::intValue, &zolv_value_list::appendInt> {};
template <>
struct ValueOf<double> : ValueIo<double, kValueDouble, &zolv_value::doubleValue, &zolv_value_list::appendDouble> {};
// A byte text, UTF-8 by convention.
template <>
struct ValueOf<std::string>
    : ValueIo<std::string, kValueString, &zolv_value::stringValue, &zolv_value_list::appendString> {};
template <>
struct ValueOf<wstring16>
    : ValueIo<wstring16, kValueWString, &zolv_value::wstringValue, &zolv_value_list::appendWString> {};
template <>
struct ValueOf<int64_t> : ValueIo<int64_t, kValueInt64, &zolv_value::int64Value, &zolv_value_list::appendInt64> {};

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
