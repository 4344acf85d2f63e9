#pragma once
// UTF-8 bytes to UTF-16, without any Windows header (natively tested and fuzzed).
#include <string>

#include "ipc/wire/wide.h"

namespace scheme_test {

// The replacement character: each invalid, truncated, overlong or surrogate sequence
// gives one, as the system's own UTF-8 conversion does.
constexpr zolv::wchar16 kReplacementCharacter = 0xFFFD;

// Characters above U+FFFF become surrogate pairs.
zolv::wstring16 utf8ToWide(const std::string& bytes);

}  // namespace scheme_test
