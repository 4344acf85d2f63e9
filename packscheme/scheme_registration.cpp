#include "packscheme/scheme_registration.h"

#include "packscheme/client_scheme_handler_factory.h"

namespace {
const char kPackScheme[] = "xpack";
const char* const kCustomSchemes[] = {kPackScheme, "file"};
const bool kStandard = false;
const bool kLocal = true;
const bool kDisplayIsolated = true;
}  // namespace

void registerCustomSchemes(CefRefPtr<CefSchemeRegistrar> registrar) {
  if (!registrar) return;
  for (const char* scheme : kCustomSchemes) registrar->AddCustomScheme(scheme, kStandard, kLocal, kDisplayIsolated);
}

// Every domain of "xpack"; "file" gets no factory.
void registerSchemeHandlerFactory() {
  CefRegisterSchemeHandlerFactory(kPackScheme, "", new scheme_test::ClientSchemeHandlerFactory);
}
