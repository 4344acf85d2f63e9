#pragma once
// A frame named by its chain of ancestors: "15,12,7" for frame 15 in frame 12 in the main
// frame 7. Each id is the signed low 32 bits of the frame's identifier. Renderer thread.
#include <string>

#include "yrq_frame.h"

std::string framePath(CefRefPtr<CefFrame> frame);
