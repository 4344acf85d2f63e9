#pragma once
// The engine client of every browser the host creates (views, web controls, the shell).
// The engine calls OnBeforePopup on its IO thread and everything else here on the UI
// thread. One client serves one browser: popups are always cancelled.
#include <windows.h>

#include <list>
#include <mutex>
#include <string>

#include "yrq_client.h"
#include "yrq_message_router.h"

namespace atl {
class CStringW;
}

class ClientHandler : public CefClient,
                      public CefContextMenuHandler,
                      public CefDialogHandler,
                      public CefDisplayHandler,
                      public CefDownloadHandler,
                      public CefDragHandler,
                      public CefGeolocationHandler,
                      public CefJSDialogHandler,
                      public CefKeyboardHandler,
                      public CefLifeSpanHandler,
                      public CefLoadHandler,
                      public CefRenderHandler,
                      public CefRequestHandler {
 public:
  // What a windowless browser's view window implements: the render calls, then the
  // notice that the client's browser is closing.
  class RenderHandler : public CefRenderHandler {
   public:
    virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) = 0;
  };

  // The view window of a browser through the view lookup; null when no view holds the
  // browser (UI thread).
  static HWND viewWindowOf(int browserId);

  // Browsers of this process between OnAfterCreated and OnBeforeClose (UI thread).
  static int browserCount();

  ClientHandler();

  CefRefPtr<CefBrowser> currentBrowser();
  bool isClosing();
  std::string startupUrl() const { return initialUrl_; }
  int currentBrowserId();

  // UI thread; posted there from any other thread.
  void setHostWindow(HWND window);
  void setOffscreenRenderer(CefRefPtr<RenderHandler> renderer);

  // Closes the browser (forced); a browser that does not exist yet is closed as soon as
  // the engine reports it. UI thread.
  void closeBrowserWhenReady();

  // Calls into the page of this client's browser (UI thread). Texts are UTF-8 and must not
  // be null (null: false, nothing sent); a null frame name means the main frame. The
  // two-way calls reach views only and block until the page answers, serving the pages'
  // own two-way requests meanwhile; each answers the reply's success flag, false without
  // a reply, and copies the reply's first value into result/value when it has one.
  bool invokedJSMethod(const char* module, const char* method, const char* params, atl::CStringW* result,
                       const char* frameName, bool flag);
  bool callJSMethod(const char* function, const char* argument, const char* frameName, atl::CStringW* result);
  // The "data-nc" attribute of the element under a client point (and its screen point).
  bool queryElementAttrib(int x, int y, int screenX, int screenY, std::wstring* value);
  // One-way calls and the click reach web controls only. True when handed to the call
  // engine.
  bool asyncInvokedJSMethod(const char* module, const char* method, const char* params, const char* frameName,
                            bool flag);
  void AdjustRenderSpeed(const double& factor);
  // A button message at the point x = low 16 bits of `second`, y = high 16 bits of
  // `first` (a mouse message's packed point passed as both gives that point).
  void SendMouseClickEvent(const UINT& message, const DWORD& first, const DWORD& second);

  // CefClient
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefDialogHandler> GetDialogHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
  CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
  CefRefPtr<CefGeolocationHandler> GetGeolocationHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  // CefContextMenuHandler (UI thread): the paste-and-visit item on a view's address field;
  // every command goes to the host first.
  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;
  bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefContextMenuParams> params, int command_id,
                            CefContextMenuHandler::EventFlags event_flags) override;

  // CefRequestHandler (IO thread): the request-dump page under requestDumpPrefix.
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                   CefRefPtr<CefRequest> request) override;

  // CefDownloadHandler
  void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                        const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback) override;
  // The documents folder (made when missing), a backslash and the name, UTF-8; empty
  // when the folder cannot be found.
  static std::string downloadPathFor(const CefString& suggestedName);

  // CefDisplayHandler: a view's tooltip text (empty: none); always true, so the engine
  // shows no tooltip of its own for a web control either. UI thread.
  bool OnTooltip(CefRefPtr<CefBrowser> browser, CefString& text) override;

  // CefLifeSpanHandler
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                     const CefString& target_frame_name, const CefPopupFeatures& popupFeatures,
                     CefWindowInfo& windowInfo, CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                     bool* no_javascript_access) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  bool DoClose(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefRenderHandler: forwarded to offscreenRenderer.
  bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  bool GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  bool GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX, int viewY, int& screenX, int& screenY) override;
  bool GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& screen_info) override;
  void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
  void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser> browser, CefRenderHandler::PaintElementType type,
               const CefRenderHandler::RectList& dirtyRects, const void* buffer, int width, int height) override;
  void OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor, CefRenderHandler::CursorType type,
                      const CefCursorInfo& custom_cursor_info) override;
  bool StartDragging(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag_data,
                     CefRenderHandler::DragOperationsMask allowed_ops, int x, int y) override;
  void UpdateDragCursor(CefRefPtr<CefBrowser> browser, CefRenderHandler::DragOperation operation) override;

  // Where page console messages go: the per-user local application-data folder, a
  // backslash, the host executable's base name and a backslash (the folders are made
  // when missing); empty when none can be found or made. ANSI code page.
  static std::string consoleLogFolder();
  // The page shown in a frame whose load failed; the address and the error text are
  // escaped as markup.
  static std::string errorPage(const std::string& failedUrl, const std::string& errorText, int errorCode);

  // CefDisplayHandler
  void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
  bool OnConsoleMessage(CefRefPtr<CefBrowser> browser, const CefString& message, const CefString& source,
                        int line) override;

  // CefLoadHandler
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack, bool canGoForward) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefLoadHandler::ErrorCode errorCode,
                   const CefString& errorText, const CefString& failedUrl) override;

  // CefDownloadHandler
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                         CefRefPtr<CefDownloadItemCallback> callback) override;

  // CefRequestHandler
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                      bool is_redirect) override;
  // IO thread.
  bool OnQuotaRequest(CefRefPtr<CefBrowser> browser, const CefString& origin_url, int64 new_size,
                      CefRefPtr<CefQuotaCallback> callback) override;
  void OnProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url, bool& allow_os_execution) override;
  void OnPluginCrashed(CefRefPtr<CefBrowser> browser, const CefString& plugin_path) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, CefRequestHandler::TerminationStatus status) override;

  // CefKeyboardHandler, CefDragHandler, CefGeolocationHandler, the dialog handlers.
  bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle os_event,
                     bool* is_keyboard_shortcut) override;
  bool OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> dragData,
                   CefDragHandler::DragOperationsMask mask) override;
  bool OnRequestGeolocationPermission(CefRefPtr<CefBrowser> browser, const CefString& requesting_url, int request_id,
                                      CefRefPtr<CefGeolocationCallback> callback) override;
  bool OnJSDialog(CefRefPtr<CefBrowser> browser, const CefString& origin_url, const CefString& accept_lang,
                  CefJSDialogHandler::JSDialogType dialog_type, const CefString& message_text,
                  const CefString& default_prompt_text, CefRefPtr<CefJSDialogCallback> callback,
                  bool& suppress_message) override;
  bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser> browser, const CefString& message_text, bool is_reload,
                            CefRefPtr<CefJSDialogCallback> callback) override;
  void OnResetDialogState(CefRefPtr<CefBrowser> browser) override;
  bool OnFileDialog(CefRefPtr<CefBrowser> browser, CefDialogHandler::FileDialogMode mode, const CefString& title,
                    const CefString& default_file_name, const std::vector<CefString>& accept_types,
                    CefRefPtr<CefFileDialogCallback> callback) override;

  // CefClient: the query router first, then the page side's focus notice or the bridge.
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;
  bool OnProcessMessageRequest(CefRefPtr<CefBrowser> browser, int source_process, CefRefPtr<CefProcessMessage> message,
                               CefRefPtr<CefListValue> reply, bool& handled) override;
  bool OnProcessMessageReply(CefRefPtr<CefBrowser> browser, int source_process, int request_id, bool success,
                             CefRefPtr<CefListValue> reply) override;
  bool OnProcessMessageNotice(CefRefPtr<CefBrowser> browser, int source_process, int notice) override;

 private:
  // UI thread.
  static void notifyWindowlessPopup(int browserId, const std::wstring& frameName, const std::wstring& url);
  static void notifyWindowedPopup(int browserId, const std::wstring& url);
  // The browser when a web control holds it; empty otherwise.
  CefRefPtr<CefBrowser> controlBrowser();

  std::string initialUrl_;
  bool cursorChangeDisabled_ = false;

  std::mutex browserLock_;  // firstBrowser_, browserId_, closing_
  CefRefPtr<CefBrowser> firstBrowser_;
  int browserId_ = 0;
  bool closing_ = false;

  // UI thread only.
  std::list<CefRefPtr<CefBrowser>> popupBrowsers_;
  HWND hostWindow_ = nullptr;
  CefRefPtr<RenderHandler> offscreenRenderer_;
  CefRefPtr<CefMessageRouterBrowserSide> messageRouter_;
  bool closeOnArrival_ = false;
  // Fixed at the client's first console message; UI thread.
  std::string consoleLogPath_;
  // Sends the host's script for the frame one-way to the page ("injectJS").
  static void sendInjectJS(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const wchar_t* script);

  IMPLEMENT_REFCOUNTING(ClientHandler);
};
