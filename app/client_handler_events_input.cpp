// Keys, drags, geolocation, dialogs and download progress. UI thread.
#include "app/client_handler.h"

namespace {
// Answers the engine's key, drag, permission and dialog callbacks by fixed rules, keeping no state
// between calls. Dialogs are left to the engine, while geolocation requests are settled here.
const int kSpaceKey = 0x20;
}  // namespace

// The event type isn't tested, so a space's key-down, character and key-up events are all consumed
// alike.
bool ClientHandler::OnPreKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent& event, CefEventHandle, bool*) {
  // Space outside an editable field would scroll the page: consumed here.
  return event.windows_key_code == kSpaceKey && !event.focus_on_editable_field;
}

bool ClientHandler::OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData>,
                                CefDragHandler::DragOperationsMask mask) {
  return (mask & DRAG_OPERATION_LINK) != 0;
}

bool ClientHandler::OnRequestGeolocationPermission(CefRefPtr<CefBrowser>, const CefString&, int,
                                                   CefRefPtr<CefGeolocationCallback> callback) {
  if (callback) callback->Continue(true);
  return true;
}

bool ClientHandler::OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, const CefString&,
                               CefJSDialogHandler::JSDialogType, const CefString&, const CefString&,
                               CefRefPtr<CefJSDialogCallback>, bool&) {
  // False selects the engine's default dialog; the callback must then stay unused.
  return false;
}

bool ClientHandler::OnBeforeUnloadDialog(CefRefPtr<CefBrowser>, const CefString&, bool,
                                         CefRefPtr<CefJSDialogCallback>) {
  return false;
}

void ClientHandler::OnResetDialogState(CefRefPtr<CefBrowser>) {}

bool ClientHandler::OnFileDialog(CefRefPtr<CefBrowser>, CefDialogHandler::FileDialogMode, const CefString&,
                                 const CefString&, const std::vector<CefString>&, CefRefPtr<CefFileDialogCallback>) {
  return false;
}

void ClientHandler::OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>,
                                      CefRefPtr<CefDownloadItemCallback>) {}
