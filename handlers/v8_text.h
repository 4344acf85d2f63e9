#pragma once
// Script results as the host reads them. Renderer thread.
#include <string>

#include "yrq_v8.h"

// Default wide-stream formatting: six significant digits for a double.
std::wstring toWString(double value);
std::wstring toWString(int value);
std::wstring toWString(unsigned int value);
// Empty for no value; "true"/"false", numbers, "null", strings; "undefined" for the rest.
std::wstring v8ValueToWString(CefRefPtr<CefV8Value> value);
