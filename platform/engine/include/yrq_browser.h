// Browsers and their host-side controls.
#pragma once

#include "yrq_cookie.h"
#include "yrq_frame.h"
#include "yrq_process_message.h"

class CefBrowserHost;
class CefClient;

class CefBrowser : public CefBase {
 public:
  // Host side only; empty in a page process.
  virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
  virtual bool CanGoBack() = 0;
  virtual void GoBack() = 0;
  virtual bool CanGoForward() = 0;
  virtual void GoForward() = 0;
  virtual bool IsLoading() = 0;
  virtual void Reload() = 0;
  virtual void ReloadIgnoreCache() = 0;
  virtual void StopLoad() = 0;
  // Counts from 1 in each host.
  virtual int GetIdentifier() = 0;
  virtual bool IsSame(CefRefPtr<CefBrowser> that) = 0;
  virtual bool IsPopup() = 0;
  virtual bool HasDocument() = 0;
  virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
  virtual CefRefPtr<CefFrame> GetFocusedFrame() = 0;
  virtual CefRefPtr<CefFrame> GetFrame(int64 identifier) = 0;
  virtual CefRefPtr<CefFrame> GetFrame(const CefString& name) = 0;
  virtual size_t GetFrameCount() = 0;
  virtual void GetFrameIdentifiers(std::vector<int64>& identifiers) = 0;
  virtual void GetFrameNames(std::vector<CefString>& names) = 0;
  // Host side: target PID_RENDERER; page side: PID_BROWSER. Any thread.
  virtual bool SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) = 0;

  // Engine additions.
  // Page side: the value of attribute `name` on the element under view point (x, y)
  // (screen point and message time in seconds are informational); empty when none.
  virtual bool QueryElementAttribute(int x, int y, int screen_x, int screen_y, double time, const CefString& name,
                                     CefString& value) = 0;
  // Records a plug-in for the browser's pages; false for an empty path.
  virtual bool RegisterPlugin(const CefString& path, bool enable) = 0;
  // A process message that expects a reply through the OnProcessMessageReply hooks.
  // The stock engine has no peer for it and answers false.
  virtual bool SendProcessMessageRequest(CefProcessId target_process, int request_id,
                                         CefRefPtr<CefProcessMessage> message) = 0;
};

class CefRunFileDialogCallback : public CefBase {
 public:
  virtual void OnFileDialogDismissed(CefRefPtr<CefBrowserHost> browser_host,
                                     const std::vector<CefString>& file_paths) = 0;
};

class CefBrowserHost : public CefBase {
 public:
  typedef cef_file_dialog_mode_t FileDialogMode;
  typedef cef_drag_operations_mask_t DragOperationsMask;
  typedef cef_mouse_button_type_t MouseButtonType;
  typedef cef_paint_element_type_t PaintElementType;

  // Any thread; the browser appears later, in OnAfterCreated on the UI thread.
  YRQ_EXPORT static bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                       const CefString& url, const CefBrowserSettings& settings,
                                       CefRefPtr<CefRequestContext> request_context);
  // UI thread only.
  YRQ_EXPORT static CefRefPtr<CefBrowser> CreateBrowserSync(const CefWindowInfo& windowInfo,
                                                            CefRefPtr<CefClient> client, const CefString& url,
                                                            const CefBrowserSettings& settings,
                                                            CefRefPtr<CefRequestContext> request_context);

  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  virtual void ParentWindowWillClose() = 0;
  // Asks DoClose (unless force), then closes: OnBeforeClose, then the page side's
  // OnBrowserDestroyed.
  virtual void CloseBrowser(bool force_close) = 0;
  virtual void SetFocus(bool focus) = 0;
  virtual void SetWindowVisibility(bool visible) = 0;
  // Windowed: the browser's child window; windowless: the parent (view) window.
  virtual CefWindowHandle GetWindowHandle() = 0;
  virtual CefWindowHandle GetOpenerWindowHandle() = 0;
  virtual CefRefPtr<CefClient> GetClient() = 0;
  virtual CefRefPtr<CefRequestContext> GetRequestContext() = 0;
  virtual double GetZoomLevel() = 0;
  virtual void SetZoomLevel(double zoomLevel) = 0;
  virtual void RunFileDialog(FileDialogMode mode, const CefString& title, const CefString& default_file_name,
                             const std::vector<CefString>& accept_types,
                             CefRefPtr<CefRunFileDialogCallback> callback) = 0;
  virtual void StartDownload(const CefString& url) = 0;
  virtual void Print() = 0;
  virtual void Find(int identifier, const CefString& searchText, bool forward, bool matchCase, bool findNext) = 0;
  virtual void StopFinding(bool clearSelection) = 0;
  virtual void SetMouseCursorChangeDisabled(bool disabled) = 0;
  virtual bool IsMouseCursorChangeDisabled() = 0;
  virtual bool IsWindowRenderingDisabled() = 0;
  virtual void WasResized() = 0;
  virtual void WasHidden(bool hidden) = 0;
  virtual void NotifyScreenInfoChanged() = 0;
  virtual void Invalidate(PaintElementType type) = 0;
  virtual void SendKeyEvent(const CefKeyEvent& event) = 0;
  virtual void SendMouseClickEvent(const CefMouseEvent& event, MouseButtonType type, bool mouseUp, int clickCount) = 0;
  virtual void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) = 0;
  virtual void SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) = 0;
  virtual void SendFocusEvent(bool setFocus) = 0;
  virtual void SendCaptureLostEvent() = 0;
  virtual HWND GetNSTextInputContext() { return nullptr; }

  // Engine additions.
  virtual bool IsAudioMuted() = 0;
  virtual void SetAudioMuted(bool mute) = 0;
  // Clears the data kinds of yrq_browser_data_t set in `what` for this browser's
  // request context (cookies of its cookie manager, cached resources, history).
  virtual void ClearBrowserData(int what) = 0;
  // A 32-bit value identifying this browser host to the embedding application;
  // stable for the browser's life and unique among the host's browsers.
  virtual int GetHostValue() = 0;
};
