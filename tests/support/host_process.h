#pragma once
// The name some tests use for runTestHost (run_host.h).
#include "run_host.h"

namespace tessark_test {

inline Report runHostProcess(const std::wstring& program, const std::wstring& args, DWORD boundMs) {
  return runTestHost(program, args, boundMs);
}

}  // namespace tessark_test
