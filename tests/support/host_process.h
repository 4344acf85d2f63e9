#pragma once
// Runs a test host of the bin folder as a process of its own, with a report file as its
// first argument, and gives the report it wrote. A host that does not end within the
// bound is ended and the test fails.
#include "run_host.h"

namespace tessark_test {

inline Report runHostProcess(const std::wstring& program, const std::wstring& args, DWORD boundMs) {
  return runTestHost(program, args, boundMs);
}

}  // namespace tessark_test
