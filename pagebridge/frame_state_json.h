#pragma once
// The written form of the object a watching page's _onFrameStateChanged receives. No
// Windows or engine header: built natively for fuzzing as well.
#include <string>

// Load start: the state of the event; other events carry the HTTP status, the error code
// or the engine's document-complete integer.
constexpr int kFrameLoadStartState = -10086;

// The styled JSON form: one member per line, three-space indent, " : " between key and
// value, keys in order "frameid", "resloaded", "src", "state", and a closing line break.
// Bytes that are not valid UTF-8 are written as U+FFFD; nothing throws.
std::string writeFrameStateEvent(const std::string& frameName, const std::string& url, int state, bool resloaded);
