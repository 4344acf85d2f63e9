#pragma once
// The manager of strings that the library or its tests make themselves: heap blocks and a
// nil string of its own. Process-wide, any thread.
#include "platform/atl/string_data.h"

namespace atl {

StringManager* defaultStringManager();

// Bytes of a block for nChars characters of charSize bytes and its terminator; 0 when that
// does not fit in an int (the interface's sizes are ints).
size_t stringBlockBytes(int nChars, int charSize);

}  // namespace atl
