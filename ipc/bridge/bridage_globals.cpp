// The two bridge endpoints of every process, built at load.
#include "ipc/bridge/bridage.h"

BridageHost bridageHost;
BridageRender bridageRender;
