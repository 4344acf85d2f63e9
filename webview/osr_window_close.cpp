// Closing a view from its window (WM_CLOSE) and the end of the window (WM_DESTROY).
// UI thread.
#include "app/client_app.h"
#include "ipc/wire/instruct.h"
#include "ipc/wire/requests_to_page.h"
#include "ipc/engines/ui_thread_combin.h"
#include "webview/view_message.h"
#include "webview/web_view_factory.h"

namespace {

// Two-way: the page process fails the browser's waiting calls and refuses later ones
// before the browser goes. Blocks this thread until the page answers or the call fails;
// page requests are served inside the wait, so the window may be gone afterwards.
void tellPageProcess(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<zolv::UIThreadCombin> engine = getUIThreadCombin();
  if (!engine) return;
  zolv::Instruct request;
  zolv::to_page::kCloseBrowser.write(&request, browser->GetIdentifier());
  zolv::InstructPtr reply;
  engine->invokeSync(browser, &request, &reply);  // the answer is not read
}

}  // namespace

void closeViewFromWindow(const ViewMessage& m) {
  if (!m.host) {
    // No browser yet: the window goes now, the browser as soon as the engine reports it.
    if (m.view) {
      CefRefPtr<ClientHandler> handler = m.view->browserProvider()->getClientHandler();
      if (handler) handler->closeBrowserWhenReady();
    }
    return;
  }
  CefRefPtr<CefBrowser> browser = m.view->browserProvider()->getBrowser();
  if (!singleProcessMode && browser && webViewFactory.findById(browser->GetIdentifier())) tellPageProcess(browser);
  m.host->CloseBrowser(true);
}

void OSRWindow::onDestroyed() {
  webViewFactory.remove(hwnd_);
  windowDestroyed();
}
