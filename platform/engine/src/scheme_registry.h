// Lookup of registered scheme handler factories (any thread).
#pragma once

#include <string>

#include "yrq_scheme.h"

namespace yrq {

// The factory for a scheme (lower case) and host: a domain match for standard
// schemes first, then the scheme's factory for every host.
CefRefPtr<CefSchemeHandlerFactory> findSchemeFactory(const std::string& scheme, const std::string& host);
bool hasSchemeFactory(const std::string& scheme);
void clearSchemeFactories();

}  // namespace yrq
