#pragma once
// The page process's own delegates: the client render delegate and the one that gives
// pages `nativeapp`. The start functions hand this to the application object.
#include "app/client_app.h"

void makePageDelegates(ClientApp::RenderDelegateSet& delegates);
