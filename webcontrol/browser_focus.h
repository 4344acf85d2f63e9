#pragma once
// The focus helper of the exported control class.
#include "yrq_browser.h"

// Gives the browser's host the keyboard focus on the UI thread; from any other thread it
// posts itself there and returns at once.
void setBrowserFocus(CefRefPtr<CefBrowser> browser);
