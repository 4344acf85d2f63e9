// Address helpers of the engine.
#pragma once

#include <string>

#include "yrq_types.h"

namespace yrq {

// Lower-case scheme of an address, empty when it has none.
std::string schemeOf(const CefString& url);
// Host part of an address with an authority ("scheme://host/..."), lower case.
std::string hostOf(const CefString& url);
// Local path of a file: address (percent escapes decoded, slashes turned), empty
// when it names no local file.
std::wstring fileUrlToPath(const CefString& url);
// MIME type from a file name's extension.
std::string mimeForPath(const std::wstring& path);

}  // namespace yrq
