#pragma once
// Process-wide values of the start functions. Written by the loader callback before any
// browser exists (on the host's main thread), only read afterwards; no lock.
#include <windows.h>

#include "ipc/wire/wide.h"

using zolv::kPathChars;  // every path buffer of this folder

// The library's folder, no trailing backslash; empty when its path did not fit.
extern wchar_t moduleFolder[kPathChars];
