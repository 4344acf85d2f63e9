// A module holding the scaled clocks, to be loaded and freed by a test.
#include "handlers/time_scaling.h"

extern "C" __declspec(dllexport) void probeApplyRenderSpeed(double factor) { applyRenderSpeed(factor); }
extern "C" __declspec(dllexport) bool probeHooksInstalled() { return timeHooksInstalled; }
