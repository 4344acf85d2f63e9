/*
 * Turns script values into wide text: the value is asked for its type in a fixed order, and
 * numbers go through one stream template.
 */
#include "handlers/v8_text.h"

#include <sstream>

namespace {
template <typename T>
std::wstring streamed(T value) {
  std::wostringstream out;
  out << value;
  return out.str();
}
}  // namespace

std::wstring toWString(double value) { return streamed(value); }
std::wstring toWString(int value) { return streamed(value); }
std::wstring toWString(unsigned int value) { return streamed(value); }

std::wstring v8ValueToWString(CefRefPtr<CefV8Value> value) {
  if (!value) return std::wstring();
  if (value->IsBool()) return value->GetBoolValue() ? L"true" : L"false";
  // A value that answers both number tests is written as a double, so 1234567 would read
  // 1.23457e+06; the order of the tests decides the text.
  if (value->IsDouble()) return toWString(value->GetDoubleValue());
  if (value->IsInt()) return toWString(value->GetIntValue());
  if (value->IsUInt()) return toWString(static_cast<unsigned int>(value->GetUIntValue()));
  if (value->IsNull()) return L"null";
  if (value->IsString()) return value->GetStringValue().ToWString();
  return L"undefined";
}
