// The page-process executable that hosts name to InitLibrary. The engine starts it for
// every page process; the start function runs the whole process.
#include "tessark.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const int code = InitLibrary(instance, nullptr);
  // Started as no page process: the start function brought an engine up; take it down.
  if (code < 0) UnInitBrowser();
  return code;
}
