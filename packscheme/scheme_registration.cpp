#include "packscheme/scheme_registration.h"

#include "packscheme/client_scheme_handler_factory.h"

namespace {

const char kPackScheme[] = "xpack";
const char kFileScheme[] = "file";

void addLocalScheme(CefRefPtr<CefSchemeRegistrar> registrar, const char* name) {
  const bool isStandard = false, isLocal = true, isDisplayIsolated = true;
  registrar->AddCustomScheme(name, isStandard, isLocal, isDisplayIsolated);
}

}  // namespace

void registerCustomSchemes(CefRefPtr<CefSchemeRegistrar> registrar) {
  addLocalScheme(registrar, kPackScheme);
  addLocalScheme(registrar, kFileScheme);
}

void registerSchemeHandlerFactory() {
  CefRegisterSchemeHandlerFactory(kPackScheme, "", new scheme_test::ClientSchemeHandlerFactory);
}
