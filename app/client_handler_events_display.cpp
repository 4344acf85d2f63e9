// Address, title and console notices of a browser. UI thread.
#include <shlobj.h>

#include <cstdio>

#include "app/client_handler.h"
#include "hosttables/host_entry.h"
#include "hosttables/host_tables.h"

namespace {
// Passes a browser's address and title changes to the host's echo callbacks and appends page
// console messages to a log file. The first console message works out the log path from the
// program's own name and keeps it in consoleLogPath, so later messages skip the folder work.
const char kConsoleLogName[] = "console.log";
}  // namespace

void ClientHandler::OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) {
  int id = currentBrowserId();
  // Subframe navigations and browsers other than the client's current one are dropped; title
  // changes have no such filter.
  if (id != browser->GetIdentifier() || !frame || !frame->IsMain()) return;
  if (auto notify = hostEntry(echoCallbacks, &EchoCallbacks::onAddressChange)) {
    const std::wstring text = url.ToWString();
    notify(&id, text.c_str());
  }
}

void ClientHandler::OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) {
  int id = browser->GetIdentifier();
  const std::wstring text = title.ToWString();
  HWND view = viewWindowOf(id);
  if (view && IsWindow(view)) SetWindowTextW(view, text.c_str());
  if (auto notify = hostEntry(echoCallbacks, &EchoCallbacks::onTitleChange)) notify(&id, text.c_str());
}

std::string ClientHandler::consoleLogFolder() {
  char local[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, local)))
    return std::string();
  char exe[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  // A return equal to the buffer size means the path was cut short, so it is refused like a
  // failure.
  if (n == 0 || n >= MAX_PATH) return std::string();
  std::string base(exe, n);
  // "C:\Apps\player.exe" becomes "player.exe", then "player". Without a separator or a dot, npos
  // makes each step keep the whole text.
  base = base.substr(base.find_last_of("\\/") + 1);
  base = base.substr(0, base.rfind('.'));
  if (base.empty()) return std::string();
  const std::string folder = std::string(local) + "\\" + base;
  if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
  return folder + "\\";
}

bool ClientHandler::OnConsoleMessage(CefRefPtr<CefBrowser>, const CefString& message, const CefString& source,
                                     int line) {
  if (consoleLogPath_.empty()) {
    const std::string folder = consoleLogFolder();
    // No folder: nothing is logged (rather than into the root of the current drive).
    if (folder.empty()) return false;
    consoleLogPath_ = folder + kConsoleLogName;
  }
  // Binary: the record carries its own line ends.
  FILE* file = std::fopen(consoleLogPath_.c_str(), "ab");
  if (!file) return false;
  const std::string record = "Message: " + message.ToString() + "\r\nSource: " + source.ToString() +
                             "\r\nLine: " + std::to_string(line) + "\r\n-----------------------\r\n";
  std::fwrite(record.data(), 1, record.size(), file);
  std::fclose(file);
  return false;
}
