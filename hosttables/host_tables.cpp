#include "hosttables/host_tables.h"

WindowCallbacks* windowCallbacks = nullptr;
EchoCallbacks* echoCallbacks = nullptr;

void __cdecl InitVorn(WindowCallbacks* callbacks) { windowCallbacks = callbacks; }
void __cdecl InitEchoFn(EchoCallbacks* callbacks) { echoCallbacks = callbacks; }
