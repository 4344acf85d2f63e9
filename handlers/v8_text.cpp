#include "handlers/v8_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {
template <typename T>
std::wstring streamed(T value) {
  std::wostringstream out;
  out << value;
  return out.str();
}

std::wstring widened(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

// Integers below this are printed digit by digit; from here on a double's integers are
// far apart and read better with an exponent, as scripts print them.
const double kLargestPlainInteger = 1e21;
}  // namespace

std::wstring toWString(double value) {
  if (!std::isfinite(value)) return streamed(value);
  char text[40];
  if (value == std::trunc(value) && std::fabs(value) < kLargestPlainInteger) {
    std::snprintf(text, sizeof text, "%.0f", value);
    return widened(text);
  }
  // The shortest of 15 to 17 significant digits that reads back as the same value.
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return widened(text);
}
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
