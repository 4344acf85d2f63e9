#pragma once
// The engine settings that InitLibrary fills.
#include <string>

#include "yrq_types.h"

constexpr size_t kLogFileChars = 512;

// The single-process rule: the page-process file named by `name` when it exists (a
// relative name inside `folder`, an absolute one unchanged). Empty for a null or empty
// name, a missing file, or a combined path that does not fit.
std::wstring pageProcessFile(const wchar_t* folder, const wchar_t* name);

// "<cachePath>\debug.log"; empty when it does not fit.
std::wstring engineLogFile(const std::wstring& cachePath);

// Settings for InitLibrary: single-process unless the page-process file exists; cache
// and log under `appData` (may be empty when its lookup failed); locale "zh-CN".
void fillLibrarySettings(CefSettings& settings, const std::wstring& appData, const std::wstring& pageFile);
