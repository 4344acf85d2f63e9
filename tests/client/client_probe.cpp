// Writes what a new browser client read from this process's command line as key=value
// lines to <report>:  client_probe <report> [engine switches...]
#include <windows.h>

#include <fstream>

#include "app/client_handler.h"
#include "client_probe_report.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  CefRefPtr<ClientHandler> client(new ClientHandler);
  std::ofstream(argv[1], std::ios::binary) << client_probe_report::kStartupUrl << "=" << client->startupUrl() << "\n";
  return 0;
}
