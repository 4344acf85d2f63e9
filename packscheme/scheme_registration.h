#pragma once
// The custom schemes every process registers, and the "xpack" handler factory.
#include "yrq_scheme.h"

// Every process, while the engine starts it: "xpack" and then "file", both not standard,
// local and display-isolated. Results are not examined.
void registerCustomSchemes(CefRefPtr<CefSchemeRegistrar> registrar);

// Host process, right after the engine is initialised.
void registerSchemeHandlerFactory();
