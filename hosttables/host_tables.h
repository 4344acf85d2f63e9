#pragma once
// The host's two function tables. Only the addresses are kept; every caller reads them at
// the moment of its call and skips a table that is null. UI thread.
#include "include/tessark.h"

extern WindowCallbacks* windowCallbacks;
extern EchoCallbacks* echoCallbacks;
