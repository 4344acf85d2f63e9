// Load notices, the host's scripts after every frame load, and the error page of a
// failed load. UI thread.
#include <cstring>

#include "app/client_app.h"
#include "app/client_handler.h"
#include "hosttables/host_entry.h"
#include "app/markup_escape.h"
#include "ipc/engines/browser_lookup.h"
#include "ipc/wire/instruct.h"
#include "ipc/wire/requests_to_page.h"
#include "hosttables/host_tables.h"

namespace {

const char kExternalProtocolPrefix[] = "spotify:";

// Null outputs ask only whether the id is registered, without fetching the browser.
bool isWebControl(int browserId) {
  zolv::BrowserLookup* controls = zolv::controlLookup();
  return controls && controls->findBrowser(browserId, nullptr, nullptr);
}

bool beginsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

void ClientHandler::OnLoadingStateChange(CefRefPtr<CefBrowser>, bool isLoading, bool canGoBack, bool canGoForward) {
  // The client's own browser id, whichever browser reported.
  if (auto notify = hostEntry(echoCallbacks, &EchoCallbacks::onLoadingStateChange))
    notify(&browserId_, &isLoading, &canGoBack, &canGoForward);
}

void ClientHandler::sendInjectJS(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const wchar_t* script) {
  if (!script || !*script || !clientApp) return;
  zolv::Instruct message;
  zolv::to_page::kInjectJS.write(&message, frame->GetIdentifier(), script);
  clientApp->getUIThreadCombin()->invokeAsync(browser, &message);
}

void ClientHandler::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int) {
  if (!frame) return;
  int id = browser->GetIdentifier();
  HWND view = viewWindowOf(id);
  const std::wstring name = frame->GetName().ToWString();
  const std::wstring url = frame->GetURL().ToWString();
  const bool viewNotices = view && windowCallbacks;
  if (viewNotices) {
    if (auto loaded = hostEntry(windowCallbacks, &WindowCallbacks::onFrameLoaded))
      loaded(&view, url.c_str(), name.c_str());
    if (auto inject = hostEntry(windowCallbacks, &WindowCallbacks::getInjectJS))
      sendInjectJS(browser, frame, inject(&view, url.c_str(), name.c_str()));
  }
  if (isWebControl(id)) {
    if (auto inject = hostEntry(echoCallbacks, &EchoCallbacks::getInjectJS))
      sendInjectJS(browser, frame, inject(&id, url.c_str(), name.c_str()));
  }
  if (!frame->IsMain()) return;
  if (viewNotices) {
    if (auto loaded = hostEntry(windowCallbacks, &WindowCallbacks::onMainFrameLoaded)) loaded(&view);
  }
  if (auto loaded = hostEntry(echoCallbacks, &EchoCallbacks::onMainFrameLoaded)) loaded(&id);
}

std::string ClientHandler::errorPage(const std::string& failedUrl, const std::string& errorText, int errorCode) {
  // The address and error text can contain markup characters, so both are escaped before being
  // joined into the HTML.
  return "<html><body bgcolor=\"white\"><h2>Failed to load URL " + escapeMarkup(failedUrl, true) + " with error " +
         escapeMarkup(errorText, true) + " (" + std::to_string(errorCode) + ").</h2></body></html>";
}

void ClientHandler::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefLoadHandler::ErrorCode errorCode,
                                const CefString& errorText, const CefString& failedUrl) {
  // An aborted load is a cancelled navigation, for example when OnBeforeBrowse returns true; an
  // error page would wipe out the page still on show.
  if (!frame || errorCode == ERR_ABORTED) return;
  // The protocol went to the system (OnProtocolExecution). The frame may still show the
  // page it is leaving, so the failed address counts as well.
  if (errorCode == ERR_UNKNOWN_URL_SCHEME && (beginsWith(frame->GetURL().ToString(), kExternalProtocolPrefix) ||
                                              beginsWith(failedUrl.ToString(), kExternalProtocolPrefix)))
    return;
  // Passing the failed address as the page's URL keeps it as the frame's address instead of that
  // of a generated page.
  frame->LoadString(errorPage(failedUrl.ToString(), errorText.ToString(), errorCode), failedUrl);
}
