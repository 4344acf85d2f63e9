#include "lifecycle/process_values.h"

// Built at load in this order and destroyed in reverse: clientAppRef is released first,
// then appDataFolder, then commandLine.
wchar_t moduleFolder[kPathChars] = {};
HINSTANCE hostInstance = nullptr;
bool singleProcessMode = true;
CefRefPtr<CefCommandLine> commandLine;
std::wstring appDataFolder;
CefRefPtr<ClientApp> clientAppRef;
