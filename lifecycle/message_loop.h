#pragma once
// Asks the engine to end its message loop (UI thread, when the last browser closed).
void quitMessageLoop();
