#pragma once
// The custom schemes every process registers, and the "xpack" handler factory.
#include "yrq_scheme.h"

// Every process, while the engine starts it: "xpack" and then "file", both not standard,
// local and display-isolated. Results are not examined.
void registerCustomSchemes(CefRefPtr<CefSchemeRegistrar> registrar);

// Host process, UI thread, right after the engine is initialised: the handler factory
// of "xpack" for every domain. The result is not examined.
void registerSchemeHandlerFactory();
