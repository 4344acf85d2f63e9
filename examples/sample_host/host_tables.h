#pragma once
// The two tables of host functions that the sample hands to Tessark: WindowCallbacks for
// its web view and EchoCallbacks for browser events and the web control's page.
#include "tessark.h"

namespace sample {

WindowCallbacks* windowTable();
EchoCallbacks* echoTable();

}  // namespace sample
