#pragma once
// The folder that the "appDataPath" request answers: local application data + "\" + the
// host executable's base name + "\". Set by InitLibrary before any browser exists (host's
// main thread), only read afterwards; empty until then.
#include <string>

extern std::wstring appDataFolder;
