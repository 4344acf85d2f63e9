#include "app/client_handler.h"

#include <memory>

#include "app/engine_state.h"
#include "hosttables/host_entry.h"
#include "hosttables/host_tables.h"
#include "ipc/engines/browser_lookup.h"
#include "yrq_command_line.h"
#include "yrq_task.h"

namespace {

const char kUrlSwitch[] = "url";
const char kCursorChangeDisabledSwitch[] = "mouse-cursor-change-disabled";
const char kBlankUrl[] = "about:blank";

int openBrowsers = 0;  // UI thread

void postToUi(std::function<void()> task) { CefPostTask(TID_UI, CefCreateClosureTask(std::move(task))); }

}  // namespace

HWND ClientHandler::viewWindowOf(int browserId) {
  zolv::BrowserLookup* views = zolv::viewLookup();
  return views ? views->viewWindow(browserId) : nullptr;
}

int ClientHandler::browserCount() { return openBrowsers; }

ClientHandler::ClientHandler() {
  CefRefPtr<CefCommandLine> line = CefCommandLine::GetGlobalCommandLine();
  if (line) {
    if (line->HasSwitch(kUrlSwitch)) initialUrl = line->GetSwitchValue(kUrlSwitch).ToString();
    cursorChangeDisabled = line->HasSwitch(kCursorChangeDisabledSwitch);
  }
  if (initialUrl.empty()) initialUrl = kBlankUrl;
}

CefRefPtr<CefBrowser> ClientHandler::currentBrowser() {
  std::lock_guard<std::mutex> g(browserLock);
  return firstBrowser;
}

bool ClientHandler::isClosing() {
  std::lock_guard<std::mutex> g(browserLock);
  return closing;
}

int ClientHandler::currentBrowserId() {
  std::lock_guard<std::mutex> g(browserLock);
  return browserId;
}

void ClientHandler::setHostWindow(HWND window) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefRefPtr<ClientHandler> self(this);
    postToUi([self, window] { self->setHostWindow(window); });
    return;
  }
  hostWindow = window;
}

void ClientHandler::setOffscreenRenderer(CefRefPtr<RenderHandler> renderer) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefRefPtr<ClientHandler> self(this);
    postToUi([self, renderer] { self->setOffscreenRenderer(renderer); });
    return;
  }
  offscreenRenderer = renderer;
}

void ClientHandler::closeBrowserWhenReady() {
  CefRefPtr<CefBrowser> browser = currentBrowser();
  if (browser) {
    browser->GetHost()->CloseBrowser(true);
    return;
  }
  // A browser still being created would otherwise keep the loop alive forever.
  if (currentBrowserId() == 0) closeOnArrival = true;
}

// IO thread.
bool ClientHandler::OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                                  const CefString&, const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&,
                                  CefBrowserSettings&, bool*) {
  const std::wstring frameName = frame ? frame->GetName().ToWString() : std::wstring();
  const std::wstring url = target_url.ToWString();
  const int id = browser->GetIdentifier();
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  if (host && host->IsWindowRenderingDisabled()) {
    postToUi([id, frameName, url] { notifyWindowlessPopup(id, frameName, url); });
  } else {
    postToUi([id, url] { notifyWindowedPopup(id, url); });
  }
  return true;
}

void ClientHandler::notifyWindowlessPopup(int browserId, const std::wstring& frameName, const std::wstring& url) {
  HWND view = viewWindowOf(browserId);
  auto notify = hostEntry(windowCallbacks, &WindowCallbacks::onPopup);
  if (!view || !notify) return;
  notify(&view, url.c_str(), frameName.c_str());
}

void ClientHandler::notifyWindowedPopup(int browserId, const std::wstring& url) {
  auto notify = hostEntry(echoCallbacks, &EchoCallbacks::onPopup);
  if (!notify) return;
  int id = browserId;
  notify(&id, url.c_str(), nullptr);
}

void ClientHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  if (!messageRouter) messageRouter = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  if (cursorChangeDisabled && host) host->SetMouseCursorChangeDisabled(true);
  if (!currentBrowser()) {
    std::lock_guard<std::mutex> g(browserLock);
    firstBrowser = browser;
    browserId = browser->GetIdentifier();
  } else if (browser->IsPopup()) {
    popupBrowsers.push_back(browser);
    postToUi([browser] {
      if (browser->GetHost()) browser->GetHost()->SetFocus(true);
    });
  }
  // Counted before the host hears of it: a host that closes the browser from inside the
  // notice (the engine may close it right there) then closes a counted browser, so the
  // count cannot drop below zero and the last close still ends the loop.
  ++openBrowsers;
  if (host) {
    HWND window = host->GetWindowHandle();
    int hostValue = host->GetHostValue();
    HWND parent = GetParent(window);
    int id = browser->GetIdentifier();
    if (auto created = hostEntry(echoCallbacks, &EchoCallbacks::onBrowserCreated))
      created(&parent, &window, &hostValue, &id);
  }
  if (closeOnArrival && host) {
    closeOnArrival = false;
    host->CloseBrowser(true);
  }
}

bool ClientHandler::DoClose(CefRefPtr<CefBrowser> browser) {
  std::lock_guard<std::mutex> g(browserLock);
  if (browser->GetIdentifier() == browserId) closing = true;
  return false;
}

void ClientHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  int id = browser->GetIdentifier();
  if (messageRouter) messageRouter->OnBeforeClose(browser);
  if (id == currentBrowserId()) {
    {
      std::lock_guard<std::mutex> g(browserLock);
      firstBrowser = nullptr;
    }
    if (offscreenRenderer) {
      // Released before the call returns: the view window may go away inside it.
      CefRefPtr<RenderHandler> renderer = offscreenRenderer;
      offscreenRenderer = nullptr;
      renderer->OnBeforeClose(browser);
    }
  } else if (browser->IsPopup()) {
    for (auto it = popupBrowsers.begin(); it != popupBrowsers.end(); ++it) {
      if ((*it)->IsSame(browser)) {
        popupBrowsers.erase(it);
        break;
      }
    }
  }
  if (--openBrowsers == 0) {
    messageRouter = nullptr;
    quitMessageLoop();
  } else if (auto closed = hostEntry(echoCallbacks, &EchoCallbacks::onBrowserClosed)) {
    closed(&id);
  }
}

bool ClientHandler::GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
  return offscreenRenderer && offscreenRenderer->GetRootScreenRect(browser, rect);
}

bool ClientHandler::GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
  return offscreenRenderer && offscreenRenderer->GetViewRect(browser, rect);
}

bool ClientHandler::GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX, int viewY, int& screenX, int& screenY) {
  return offscreenRenderer && offscreenRenderer->GetScreenPoint(browser, viewX, viewY, screenX, screenY);
}

bool ClientHandler::GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& screen_info) {
  return offscreenRenderer && offscreenRenderer->GetScreenInfo(browser, screen_info);
}

void ClientHandler::OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) {
  if (offscreenRenderer) offscreenRenderer->OnPopupShow(browser, show);
}

void ClientHandler::OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) {
  if (offscreenRenderer) offscreenRenderer->OnPopupSize(browser, rect);
}

void ClientHandler::OnPaint(CefRefPtr<CefBrowser> browser, CefRenderHandler::PaintElementType type,
                            const CefRenderHandler::RectList& dirtyRects, const void* buffer, int width, int height) {
  if (offscreenRenderer) offscreenRenderer->OnPaint(browser, type, dirtyRects, buffer, width, height);
}

void ClientHandler::OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor,
                                   CefRenderHandler::CursorType type, const CefCursorInfo& custom_cursor_info) {
  if (offscreenRenderer) offscreenRenderer->OnCursorChange(browser, cursor, type, custom_cursor_info);
}

bool ClientHandler::StartDragging(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag_data,
                                  CefRenderHandler::DragOperationsMask allowed_ops, int x, int y) {
  return offscreenRenderer && offscreenRenderer->StartDragging(browser, drag_data, allowed_ops, x, y);
}

void ClientHandler::UpdateDragCursor(CefRefPtr<CefBrowser> browser, CefRenderHandler::DragOperation operation) {
  if (offscreenRenderer) offscreenRenderer->UpdateDragCursor(browser, operation);
}
