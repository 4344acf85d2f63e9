#pragma once
// Process-wide values of the start functions. Written by the loader callback and the
// start functions before any browser exists (on the host's main thread), only read
// afterwards; no lock.
#include <windows.h>

#include <string>

#include "app/client_app.h"
#include "ipc/wire/wide.h"
#include "yrq_command_line.h"

using zolv::kPathChars;  // every path buffer of this folder

// The library's folder, no trailing backslash; empty when its path did not fit.
extern wchar_t moduleFolder[kPathChars];
extern HINSTANCE hostInstance;
extern bool singleProcessMode;
// Local application data + "\" + host executable's base name + "\"; set by InitLibrary.
extern std::wstring appDataFolder;
// Keeps InitLibrary's application object alive until unload.
extern CefRefPtr<ClientApp> clientAppRef;
// Made by initCommandLine.
extern CefRefPtr<CefCommandLine> commandLine;
