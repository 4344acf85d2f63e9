// Tooltips of windowless browsers: the view window shows them (TipWin). UI thread.
#include "app/client_handler.h"

namespace {

ClientHandler::ViewTooltipSetter viewTooltipSetter = nullptr;

}  // namespace

void ClientHandler::setViewTooltipSetter(ViewTooltipSetter setter) { viewTooltipSetter = setter; }

bool ClientHandler::OnTooltip(CefRefPtr<CefBrowser> browser, CefString& text) {
  if (browser && viewTooltipSetter) viewTooltipSetter(browser->GetIdentifier(), text.ToWString());
  return true;
}
