#pragma once
// Text of 16-bit units, the same size on every platform: wchar_t on Windows, where it
// meets the system's own wide strings, and char16_t elsewhere, so the portable code
// builds natively as well.
#include <cstddef>
#include <string>

namespace zolv {

#ifdef _WIN32
using wchar16 = wchar_t;
#else
using wchar16 = char16_t;
#endif
using wstring16 = std::basic_string<wchar16>;

static_assert(sizeof(wchar16) == 2, "wide text must be 16-bit units");

// Wide characters of a path buffer (the system's MAX_PATH).
constexpr size_t kPathChars = 260;

}  // namespace zolv
