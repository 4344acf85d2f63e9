#pragma once
// Whether a start function of this library has initialised the engine in this process
// and it is not shut down yet. The loop and shut-down exports act only then, so a host
// that calls them early, twice, or after a failed start gets no call into the engine.
#include <windows.h>

// The start thread, after a successful engine initialise.
void markEngineUp();
bool engineUp();
// Whether the engine is up and the caller is the thread that started it.
bool onEngineThread();
// Atomically: true once for the caller that takes the engine down.
bool takeEngineDown();
// Asks the engine to end its message loop while it is up (any thread; the UI thread when
// the last browser closed).
void quitMessageLoop();
