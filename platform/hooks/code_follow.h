// Following stubs to the code they stand for.
#pragma once

#include <cstdint>

namespace tessark::hooks {

// The real code behind `code`: import thunks, jumps, hot-patched entries and empty
// hot-patch frames in front of a jump are followed (a bounded number of them, reading
// only readable memory). Gives `code` itself when it is not a stub.
uint8_t* followJumps(uint8_t* code);

}  // namespace tessark::hooks
