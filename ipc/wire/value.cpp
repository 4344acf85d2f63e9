#include "ipc/wire/value.h"

#include <utility>

#include "ipc/wire/kept_blocks.h"

namespace zolv {

namespace {
template <typename Set>
zolv_value makeValue(int32_t type, Set set) {
  zolv_value v;
  v.type = type;
  set(v);
  return v;
}
}  // namespace

zolv_value::~zolv_value() { keepString(std::move(stringValue)); }

void zolv_value_list::appendBool(const bool& b) {
  values_.push_back(makeValue(kValueBool, [&](zolv_value& v) { v.boolValue = b; }));
}
void zolv_value_list::appendInt(const int32_t& i) {
  values_.push_back(makeValue(kValueInt, [&](zolv_value& v) { v.intValue = i; }));
}
void zolv_value_list::appendDouble(const double& d) {
  values_.push_back(makeValue(kValueDouble, [&](zolv_value& v) { v.doubleValue = d; }));
}
void zolv_value_list::appendString(const std::string& s) {
  values_.push_back(makeValue(kValueString, [&](zolv_value& v) { v.stringValue = s; }));
}
void zolv_value_list::appendString(std::string&& s) {
  values_.push_back(makeValue(kValueString, [&](zolv_value& v) { v.stringValue = std::move(s); }));
}
void zolv_value_list::appendWString(const wstring16& s) {
  values_.push_back(makeValue(kValueWString, [&](zolv_value& v) { v.wstringValue = s; }));
}
void zolv_value_list::appendWString(wstring16&& s) {
  values_.push_back(makeValue(kValueWString, [&](zolv_value& v) { v.wstringValue = std::move(s); }));
}
void zolv_value_list::appendInt64(const int64_t& i) {
  values_.push_back(makeValue(kValueInt64, [&](zolv_value& v) { v.int64Value = i; }));
}

const zolv_value& zolv_value_list::at(size_t i) const {
  static const zolv_value kZero;
  return i < values_.size() ? values_[i] : kZero;
}

}  // namespace zolv
