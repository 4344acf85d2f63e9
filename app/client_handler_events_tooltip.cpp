// Tooltips: a view's text goes to its tooltip window; no browser gets the engine's own
// tooltip (a web control shows none). UI thread.
#include "app/client_handler.h"

namespace {
ClientHandler::ViewTooltipSink viewTooltipSink = nullptr;
}  // namespace

void ClientHandler::setViewTooltipSink(ViewTooltipSink sink) { viewTooltipSink = sink; }

bool ClientHandler::OnTooltip(CefRefPtr<CefBrowser> browser, CefString& text) {
  const int id = browser->GetIdentifier();
  if (viewTooltipSink && viewWindowOf(id)) viewTooltipSink(id, text.ToWString());
  return true;
}
