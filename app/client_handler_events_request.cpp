// Navigation policy, storage quota, external protocols, plug-in crashes and the end of a
// page process. UI thread, except OnQuotaRequest (IO thread, no shared state).
#include <cstring>

#include "app/client_handler.h"
#include "hosttables/host_entry.h"
#include "ipc/engines/browser_lookup.h"
#include "hosttables/host_tables.h"

namespace {

const int64 kQuotaLimit = 20 * 1024 * 1024;
const char kExternalProtocolPrefix[] = "spotify:";
const char kCrashUrl[] = "chrome://crash";

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

bool ClientHandler::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefRequest> request, bool) {
  bool cancel = false;
  if (frame && frame->IsMain()) {
    if (auto ask = hostEntry(echoCallbacks, &EchoCallbacks::onBeforeBrowse)) {
      int id = browser->GetIdentifier();
      const std::wstring url = request ? request->GetURL().ToWString() : std::wstring();
      ask(&id, url.c_str(), &cancel);
    }
  }
  if (messageRouter_) messageRouter_->OnBeforeBrowse(browser, frame);
  return cancel;
}

bool ClientHandler::OnQuotaRequest(CefRefPtr<CefBrowser>, const CefString&, int64 new_size,
                                   CefRefPtr<CefQuotaCallback> callback) {
  if (callback) callback->Continue(new_size <= kQuotaLimit);
  return true;
}

void ClientHandler::OnProtocolExecution(CefRefPtr<CefBrowser>, const CefString& url, bool& allow_os_execution) {
  if (url.ToString().compare(0, std::strlen(kExternalProtocolPrefix), kExternalProtocolPrefix) == 0)
    allow_os_execution = true;
}

void ClientHandler::OnPluginCrashed(CefRefPtr<CefBrowser> browser, const CefString& plugin_path) {
  int id = browser->GetIdentifier();
  zolv::BrowserLookup* controls = zolv::controlLookup();
  if (!controls || !controls->findBrowser(id, nullptr, nullptr)) return;
  if (auto notify = hostEntry(echoCallbacks, &EchoCallbacks::onPluginCrashed)) {
    const std::wstring path = plugin_path.ToWString();
    notify(&id, path.c_str());
  }
}

void ClientHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, CefRequestHandler::TerminationStatus) {
  if (messageRouter_) messageRouter_->OnRenderProcessTerminated(browser);
  CefRefPtr<CefFrame> main = browser->GetMainFrame();
  if (!main) return;
  const std::string url = lowerAscii(main->GetURL().ToString());
  const std::string start = startupUrl();
  // Both sides in lower case: a start address with capitals would never match the
  // page's address and would be loaded again after every end of the page process.
  if (start == kCrashUrl || url.empty() || url.compare(0, start.size(), lowerAscii(start)) == 0) return;
  main->LoadURL(start);
}
