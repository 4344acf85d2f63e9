#include "packscheme/scheme_registration.h"

namespace {
const char* const kCustomSchemes[] = {"xpack", "file"};
const bool kStandard = false;
const bool kLocal = true;
const bool kDisplayIsolated = true;
}  // namespace

void registerCustomSchemes(CefRefPtr<CefSchemeRegistrar> registrar) {
  if (!registrar) return;
  for (const char* scheme : kCustomSchemes) registrar->AddCustomScheme(scheme, kStandard, kLocal, kDisplayIsolated);
}

// The "xpack" factory is registered here once the pack handler exists; "file" gets none.
void registerSchemeHandlerFactory() {}
