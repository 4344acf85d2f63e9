#pragma once
// Sending the frame-state event to a watching page. Renderer thread.
#include <string>

#include "pagebridge/frame_state_json.h"
#include "yrq_frame.h"

// Evaluates "_onFrameStateChanged(<event>)" in the watching frame's context; false
// without a context or when the evaluation fails. The script's value is dropped.
bool notifyFrameState(CefRefPtr<CefFrame> watching, const std::string& frameName, const std::string& url, int state,
                      bool resloaded);
