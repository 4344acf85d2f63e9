// The wrapper's thread checks. Put at the entry of a function that must run on one
// engine thread. With CEF_THREAD_CHECKS set to 1 (every build the test suite runs) a call
// on any other thread writes the function, file and line to the debugger and to stderr
// and ends the process, so the test that made it fails; otherwise they compile to
// nothing.
#pragma once

#include "yrq_task.h"

#if defined(CEF_THREAD_CHECKS) && CEF_THREAD_CHECKS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

inline void CefThreadCheckFailed(const char* thread, const char* function, const char* file, int line) {
  char text[512];
  std::snprintf(text, sizeof text, "%s(%d): %s called off %s\n", file, line, function, thread);
  OutputDebugStringA(text);
  std::fputs(text, stderr);
  std::fflush(stderr);
  std::abort();
}

#define CEF_REQUIRE_THREAD(id) \
  ((void)(CefCurrentlyOn(id) || (CefThreadCheckFailed(#id, __func__, __FILE__, __LINE__), false)))
#else
#define CEF_REQUIRE_THREAD(id) ((void)0)
#endif

#define CEF_REQUIRE_UI_THREAD() CEF_REQUIRE_THREAD(TID_UI)
#define CEF_REQUIRE_IO_THREAD() CEF_REQUIRE_THREAD(TID_IO)
#define CEF_REQUIRE_FILE_THREAD() CEF_REQUIRE_THREAD(TID_FILE)
#define CEF_REQUIRE_RENDERER_THREAD() CEF_REQUIRE_THREAD(TID_RENDERER)
