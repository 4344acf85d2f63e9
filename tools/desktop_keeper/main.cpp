// Holds Wine's desktop for a whole test run. Wine starts its desktop process from the
// first program that needs a window and ends it when the last one is gone; started
// from a test, it would inherit that test's output (CTest then waits for it) and show
// up as a child process the test did not start. Run before the tests with its output
// on /dev/null; it creates the file named by its argument once the desktop is up. The
// run's `wineserver -k` ends it.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  GetDesktopWindow();  // returns once Wine's desktop process, started from here, is up
  if (argc > 1) {
    HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  }
  Sleep(INFINITE);
  return 0;
}
