// The page program of the page tests in page processes: it runs only the page side.
#include <windows.h>

#include "page_test_side.h"

int main() {
  CefRefPtr<pagetest::TestApp> app = new pagetest::TestApp();
  int code = CefExecuteProcess(CefMainArgs(GetModuleHandleW(nullptr)), app.get(), nullptr);
  return code >= 0 ? code : 3;  // started as no page process
}
