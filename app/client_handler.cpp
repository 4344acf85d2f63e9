#include "app/client_handler.h"

#include <memory>

#include "app/engine_state.h"
#include "hosttables/host_entry.h"
#include "hosttables/host_tables.h"
#include "ipc/engines/browser_lookup.h"
#include "yrq_command_line.h"
#include "yrq_task.h"
#include "yrq_helpers.h"

namespace {

const char kUrlSwitch[] = "url";
const char kCursorChangeDisabledSwitch[] = "mouse-cursor-change-disabled";
const char kBlankUrl[] = "about:blank";

int openBrowsers = 0;  // UI thread

void postToUi(std::function<void()> task) { CefPostTask(TID_UI, CefCreateClosureTask(std::move(task))); }

}  // namespace

HWND ClientHandler::viewWindowOf(int browserId) {
  zolv::BrowserLookup* views = zolv::viewLookup();
  zolv::ResolvedBrowser found;
  return views && views->resolve(browserId, &found) ? found.viewWindow : nullptr;
}

int ClientHandler::browserCount() { return openBrowsers; }

ClientHandler::ClientHandler() {
  CefRefPtr<CefCommandLine> line = CefCommandLine::GetGlobalCommandLine();
  if (line) {
    if (line->HasSwitch(kUrlSwitch)) initialUrl_ = line->GetSwitchValue(kUrlSwitch).ToString();
    cursorChangeDisabled_ = line->HasSwitch(kCursorChangeDisabledSwitch);
  }
  if (initialUrl_.empty()) initialUrl_ = kBlankUrl;
}

CefRefPtr<CefBrowser> ClientHandler::currentBrowser() {
  std::lock_guard<std::mutex> g(browserLock_);
  return firstBrowser_;
}

bool ClientHandler::isClosing() {
  std::lock_guard<std::mutex> g(browserLock_);
  return closing_;
}

int ClientHandler::currentBrowserId() {
  std::lock_guard<std::mutex> g(browserLock_);
  return browserId_;
}

void ClientHandler::setHostWindow(HWND window) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefRefPtr<ClientHandler> self(this);
    postToUi([self, window] { self->setHostWindow(window); });
    return;
  }
  hostWindow_ = window;
}

void ClientHandler::setOffscreenRenderer(CefRefPtr<RenderHandler> renderer) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefRefPtr<ClientHandler> self(this);
    postToUi([self, renderer] { self->setOffscreenRenderer(renderer); });
    return;
  }
  offscreenRenderer_ = renderer;
}

void ClientHandler::closeBrowserWhenReady() {
  CefRefPtr<CefBrowser> browser = currentBrowser();
  if (browser) {
    browser->GetHost()->CloseBrowser(true);
    return;
  }
  // A browser still being created would otherwise keep the loop alive forever.
  if (currentBrowserId() == 0) closeOnArrival_ = true;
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
  CEF_REQUIRE_UI_THREAD();
  if (!messageRouter_) messageRouter_ = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  if (cursorChangeDisabled_ && host) host->SetMouseCursorChangeDisabled(true);
  if (!currentBrowser()) {
    std::lock_guard<std::mutex> g(browserLock_);
    firstBrowser_ = browser;
    browserId_ = browser->GetIdentifier();
  } else if (browser->IsPopup()) {
    popupBrowsers_.push_back(browser);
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
  if (closeOnArrival_ && host) {
    closeOnArrival_ = false;
    host->CloseBrowser(true);
  }
}

bool ClientHandler::DoClose(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  std::lock_guard<std::mutex> g(browserLock_);
  if (browser->GetIdentifier() == browserId_) closing_ = true;
  return false;
}

void ClientHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  int id = browser->GetIdentifier();
  if (messageRouter_) messageRouter_->OnBeforeClose(browser);
  if (id == currentBrowserId()) {
    {
      std::lock_guard<std::mutex> g(browserLock_);
      firstBrowser_ = nullptr;
    }
    if (offscreenRenderer_) {
      // Released before the call returns: the view window may go away inside it.
      CefRefPtr<RenderHandler> renderer = offscreenRenderer_;
      offscreenRenderer_ = nullptr;
      renderer->OnBeforeClose(browser);
    }
  } else if (browser->IsPopup()) {
    for (auto it = popupBrowsers_.begin(); it != popupBrowsers_.end(); ++it) {
      if ((*it)->IsSame(browser)) {
        popupBrowsers_.erase(it);
        break;
      }
    }
  }
  if (--openBrowsers == 0) {
    messageRouter_ = nullptr;
    quitMessageLoop();
  } else if (auto closed = hostEntry(echoCallbacks, &EchoCallbacks::onBrowserClosed)) {
    closed(&id);
  }
}

bool ClientHandler::GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
  return offscreenRenderer_ && offscreenRenderer_->GetRootScreenRect(browser, rect);
}

bool ClientHandler::GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
  return offscreenRenderer_ && offscreenRenderer_->GetViewRect(browser, rect);
}

bool ClientHandler::GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX, int viewY, int& screenX, int& screenY) {
  return offscreenRenderer_ && offscreenRenderer_->GetScreenPoint(browser, viewX, viewY, screenX, screenY);
}

bool ClientHandler::GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& screen_info) {
  return offscreenRenderer_ && offscreenRenderer_->GetScreenInfo(browser, screen_info);
}

void ClientHandler::OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) {
  if (offscreenRenderer_) offscreenRenderer_->OnPopupShow(browser, show);
}

void ClientHandler::OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) {
  if (offscreenRenderer_) offscreenRenderer_->OnPopupSize(browser, rect);
}

void ClientHandler::OnPaint(CefRefPtr<CefBrowser> browser, CefRenderHandler::PaintElementType type,
                            const CefRenderHandler::RectList& dirtyRects, const void* buffer, int width, int height) {
  if (offscreenRenderer_) offscreenRenderer_->OnPaint(browser, type, dirtyRects, buffer, width, height);
}

void ClientHandler::OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor,
                                   CefRenderHandler::CursorType type, const CefCursorInfo& custom_cursor_info) {
  if (offscreenRenderer_) offscreenRenderer_->OnCursorChange(browser, cursor, type, custom_cursor_info);
}

bool ClientHandler::StartDragging(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag_data,
                                  CefRenderHandler::DragOperationsMask allowed_ops, int x, int y) {
  return offscreenRenderer_ && offscreenRenderer_->StartDragging(browser, drag_data, allowed_ops, x, y);
}

void ClientHandler::UpdateDragCursor(CefRefPtr<CefBrowser> browser, CefRenderHandler::DragOperation operation) {
  if (offscreenRenderer_) offscreenRenderer_->UpdateDragCursor(browser, operation);
}
