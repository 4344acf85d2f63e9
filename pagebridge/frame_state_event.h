#pragma once
// The object a watching page's _onFrameStateChanged receives, and its sending.
// Renderer thread.
#include <string>

#include "yrq_frame.h"

// Load start: the state of the event; other events carry the HTTP status, the error code
// or the engine's document-complete integer.
constexpr int kFrameLoadStartState = -10086;

// The event written in the styled JSON form: one member per line, three-space indent,
// " : " between key and value, keys in order "frameid", "resloaded", "src", "state",
// and a closing line break. Bytes that are not valid UTF-8 are written as U+FFFD.
std::string writeFrameStateEvent(const std::string& frameName, const std::string& url, int state, bool resloaded);

// Evaluates "_onFrameStateChanged(<event>)" in the watching frame's context; false
// without a context or when the evaluation fails. The script's value is dropped.
bool notifyFrameState(CefRefPtr<CefFrame> watching, const std::string& frameName, const std::string& url,
                      int state, bool resloaded);
