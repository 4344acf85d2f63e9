#pragma once
// Script results as the host reads them. Renderer thread.
#include <string>

#include "yrq_v8.h"

// A number as the page has it: an integer value in full ("16777217"), any other with the
// fewest digits that read back as the same double ("0.1"); "nan", "inf" and "-inf".
std::wstring toWString(double value);
std::wstring toWString(int value);
std::wstring toWString(unsigned int value);
// Empty for no value; "true"/"false", numbers, "null", strings; "undefined" for the rest.
std::wstring v8ValueToWString(CefRefPtr<CefV8Value> value);
