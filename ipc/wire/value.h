#pragma once
// One typed value of a message, and the ordered list of them.
#include <cstdint>
#include <string>
#include <vector>

#include "ipc/wire/wide.h"

namespace zolv {

enum ValueType : int32_t {
  kValueBool = 1,
  kValueInt = 2,
  kValueDouble = 3,
  kValueString = 4,   // bytes, UTF-8 text by convention
  kValueWString = 5,  // 16-bit units
  kValueInt64 = 6,
};

class zolv_value {
 public:
  zolv_value() = default;
  // A big text's storage is kept for the next big text read from a message.
  virtual ~zolv_value();
  // Declared because the destructor is: without them a value (and its text) would be
  // copied where it is only moved.
  zolv_value(const zolv_value&) = default;
  zolv_value(zolv_value&&) noexcept = default;
  zolv_value& operator=(const zolv_value&) = default;
  zolv_value& operator=(zolv_value&&) noexcept = default;

  // Every field is present; the one named by `type` holds the value, the rest stay zero.
  int32_t type = 0;
  bool boolValue = false;
  int32_t intValue = 0;
  double doubleValue = 0.0;
  wstring16 wstringValue;
  std::string stringValue;
  int64_t int64Value = 0;
};

class zolv_value_list {
 public:
  zolv_value_list() = default;
  virtual ~zolv_value_list() = default;
  zolv_value_list(const zolv_value_list&) = default;
  zolv_value_list(zolv_value_list&&) noexcept = default;
  zolv_value_list& operator=(const zolv_value_list&) = default;
  zolv_value_list& operator=(zolv_value_list&&) noexcept = default;

  void appendBool(const bool& v);
  void appendInt(const int32_t& v);
  void appendDouble(const double& v);
  void appendString(const std::string& v);
  void appendString(std::string&& v);
  void appendWString(const wstring16& v);
  void appendWString(wstring16&& v);
  void appendInt64(const int64_t& v);

  size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  void clear() { values_.clear(); }

  // Readers take values by position and read the field of the type they expect; the
  // list does not check types. A position past the end reads as that type's zero.
  const zolv_value& at(size_t i) const;
  bool getBool(size_t i) const { return at(i).boolValue; }
  int32_t getInt(size_t i) const { return at(i).intValue; }
  double getDouble(size_t i) const { return at(i).doubleValue; }
  const std::string& getString(size_t i) const { return at(i).stringValue; }
  const wstring16& getWString(size_t i) const { return at(i).wstringValue; }
  int64_t getInt64(size_t i) const { return at(i).int64Value; }

  std::vector<zolv_value>::const_iterator begin() const { return values_.begin(); }
  std::vector<zolv_value>::const_iterator end() const { return values_.end(); }

 private:
  std::vector<zolv_value> values_;
};

}  // namespace zolv
