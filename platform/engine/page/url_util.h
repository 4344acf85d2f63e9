// Resolving addresses against a document's address (no Windows header).
#pragma once

#include <string>

namespace yrq {
namespace page {

// RFC 3986 style: absolute addresses stay, "//host", "/path", "?query", "#frag" and
// relative paths (with . and ..) resolve against base.
std::wstring ResolveUrl(const std::wstring& base, const std::wstring& relative);

}  // namespace page
}  // namespace yrq
