#pragma once
#include <string>

// The per-user local application-data folder, "\", the host executable's base name and
// a final "\" (the folder is not created). False, `out` untouched, when a lookup fails
// or a path does not fit.
bool localAppDataFolder(std::wstring& out);
