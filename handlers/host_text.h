#pragma once
// Texts that host functions return: copied at once, never freed; null counts as empty.
#include <string>

namespace handlers {

inline std::wstring hostText(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

}  // namespace handlers
