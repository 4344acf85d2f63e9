// The page process of the page-bridge tests: the library's application object and
// nothing else, so the page side is exactly what a host's page processes run.
#include <windows.h>

#include "app/client_app.h"
#include "pagebridge/make_render_delegates.h"

int main() {
  CefRefPtr<ClientApp> app(new ClientApp(&makePageDelegates));
  const int code = CefExecuteProcess(CefMainArgs(GetModuleHandleW(nullptr)), app.get(), nullptr);
  return code >= 0 ? code : 3;  // not started as a page process
}
