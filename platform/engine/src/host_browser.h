// Host-side browsers and frames. A HostBrowser is both the CefBrowser and its
// CefBrowserHost. Its state is owned by the UI thread; calls from other threads
// are posted there unless stated.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "link.h"
#include "yrq_app.h"

namespace yrq {

class HostBrowser;
class PageProcess;

class HostFrame : public CefFrame {
 public:
  HostFrame(HostBrowser* browser, int64 id, const CefString& name, int64 parent);

  bool IsValid() override;
  void Undo() override;
  void Redo() override;
  void Cut() override;
  void Copy() override;
  void Paste() override;
  void Delete() override;
  void SelectAll() override;
  void ViewSource() override;
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override;
  void GetText(CefRefPtr<CefStringVisitor> visitor) override;
  void LoadRequest(CefRefPtr<CefRequest> request) override;
  void LoadURL(const CefString& url) override;
  void LoadString(const CefString& string_val, const CefString& url) override;
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  bool IsMain() override { return parent_ == 0; }
  bool IsFocused() override;
  CefString GetName() override { return name_; }
  int64 GetIdentifier() override { return id_; }
  CefRefPtr<CefFrame> GetParent() override;
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override { return nullptr; }
  void VisitDOM(CefRefPtr<CefDOMVisitor> visitor) override {}

  void setUrl(const CefString& url);
  void setSource(const std::vector<uint8_t>& body);
  void detach();  // the browser closed

 private:
  std::mutex lock_;
  HostBrowser* browser_;  // kept alive by browser_ref_ until detach()
  CefRefPtr<CefBrowser> browser_ref_;
  int64 id_;
  CefString name_;
  int64 parent_;
  CefString url_;
  std::string source_;
  IMPLEMENT_REFCOUNTING(HostFrame);
};

// The outcome of a resource load (IO/FILE thread -> UI thread).
struct LoadResult {
  int error = 0;  // cef_errorcode_t, 0 on success
  CefString url;
  std::string mime;
  int status = 0;
  std::vector<uint8_t> body;
};

class LoadJob;

class HostBrowser : public CefBrowser, public CefBrowserHost {
 public:
  HostBrowser(int id, const CefWindowInfo& info, CefRefPtr<CefClient> client, const CefBrowserSettings& settings,
              CefRefPtr<CefRequestContext> context, bool popup);
  ~HostBrowser() override;

  // UI thread: window, page side, OnAfterCreated, first navigation.
  void start(const CefString& url);

  // CefBrowser
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool CanGoBack() override;
  void GoBack() override;
  bool CanGoForward() override;
  void GoForward() override;
  bool IsLoading() override;
  void Reload() override;
  void ReloadIgnoreCache() override;
  void StopLoad() override;
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override;
  bool IsPopup() override { return popup_; }
  bool HasDocument() override;
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFocusedFrame() override;
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override;
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override;
  size_t GetFrameCount() override;
  void GetFrameIdentifiers(std::vector<int64>& identifiers) override;
  void GetFrameNames(std::vector<CefString>& names) override;
  bool SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) override;
  bool QueryElementAttribute(int x, int y, int sx, int sy, double time, const CefString& name,
                             CefString& value) override;
  bool RegisterPlugin(const CefString& path, bool enable) override;
  bool SendProcessMessageRequest(CefProcessId target, int request_id, CefRefPtr<CefProcessMessage> message) override;

  // CefBrowserHost
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void ParentWindowWillClose() override {}
  void CloseBrowser(bool force_close) override;
  void SetFocus(bool focus) override;
  void SetWindowVisibility(bool visible) override;
  CefWindowHandle GetWindowHandle() override;
  CefWindowHandle GetOpenerWindowHandle() override { return nullptr; }
  CefRefPtr<CefClient> GetClient() override;
  CefRefPtr<CefRequestContext> GetRequestContext() override { return context_; }
  double GetZoomLevel() override;
  void SetZoomLevel(double zoomLevel) override;
  void RunFileDialog(FileDialogMode mode, const CefString& title, const CefString& default_file_name,
                     const std::vector<CefString>& accept_types, CefRefPtr<CefRunFileDialogCallback> callback) override;
  void StartDownload(const CefString& url) override;
  void Print() override {}
  void Find(int, const CefString&, bool, bool, bool) override {}
  void StopFinding(bool) override {}
  void SetMouseCursorChangeDisabled(bool disabled) override;
  bool IsMouseCursorChangeDisabled() override;
  bool IsWindowRenderingDisabled() override { return windowless_; }
  void WasResized() override;
  void WasHidden(bool hidden) override;
  void NotifyScreenInfoChanged() override;
  void Invalidate(PaintElementType type) override;
  void SendKeyEvent(const CefKeyEvent& event) override;
  void SendMouseClickEvent(const CefMouseEvent& event, MouseButtonType type, bool mouseUp, int clickCount) override;
  void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) override;
  void SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) override;
  void SendFocusEvent(bool setFocus) override;
  void SendCaptureLostEvent() override;
  bool IsAudioMuted() override;
  void SetAudioMuted(bool mute) override;
  void ClearBrowserData(int what) override;
  int GetHostValue() override;

  // Engine-internal, UI thread.
  void navigate(CefRefPtr<HostFrame> frame, CefRefPtr<CefRequest> request, int historyIndex, bool isRedirect = false);
  void loadString(CefRefPtr<HostFrame> frame, const CefString& html, const CefString& url);
  void onLoadDone(uint64_t seq, CefRefPtr<HostFrame> frame, LoadResult result);
  void onRedirect(uint64_t seq, CefRefPtr<HostFrame> frame, CefRefPtr<CefRequest> request);
  void onMessage(uint8_t type, Bytes message);  // from the page side
  void onProcessTerminated(cef_termination_status_t status);
  // Before-unload of a close that is not forced (UI thread).
  void onBeforeUnloadAnswer(bool ask, const CefString& text);
  void onBeforeUnloadDecided(bool leave);
  void pluginCrashed(const CefString& path);  // any thread; OnPluginCrashed on the UI thread
  void onWindowDestroyed();
  void onWindowResized();
  void paintWindow(HDC dc);
  void destroy();  // closes without asking DoClose
  void sendToPage(const Bytes& m);
  // Any thread: answers a page request (kMsgPageRequest) with kMsgReply (bool ok, str text),
  // sent from the UI thread as the host's other messages are.
  void replyToPage(int32_t request, bool ok, const CefString& text);
  CefRefPtr<HostFrame> frame(int64 id);
  bool closed() const { return closed_; }
  std::shared_ptr<PageProcess> process();

 private:
  struct Navigation {
    uint64_t seq = 0;
    CefRefPtr<HostFrame> frame;
    CefRefPtr<CefRequest> request;
    int history_index = -1;  // -1: a new history entry
    CefRefPtr<LoadJob> job;
  };

  // OnBeforeBrowse and the bookkeeping of a new navigation; null when cancelled.
  Navigation* beginNavigation(CefRefPtr<HostFrame> frame, CefRefPtr<CefRequest> request, int historyIndex,
                              bool isRedirect);
  void askBeforeUnload();
  void attachProcess();
  void createWindow();
  void queryViewSize(int& w, int& h);
  void sendBrowserCreated();
  void sendResize();
  void finishLoading();
  void failLoad(CefRefPtr<HostFrame> frame, int error, const CefString& url);
  void commit(CefRefPtr<HostFrame> frame, const LoadResult& result, int historyIndex, const CefString& displayUrl);
  void runOnUI(std::function<void()> fn);
  CefRefPtr<CefRequestHandler> requestHandler();
  CefRefPtr<CefLoadHandler> loadHandler();
  CefRefPtr<CefDisplayHandler> displayHandler();
  void setLoading(bool loading);

  const int id_;
  CefWindowInfo info_;
  CefRefPtr<CefClient> client_;  // written on the UI thread under lock_; read elsewhere through GetClient
  CefBrowserSettings settings_;
  CefRefPtr<CefRequestContext> context_;
  const bool popup_;
  const bool windowless_;
  const bool transparent_;

  mutable std::mutex lock_;  // for what other threads read
  std::shared_ptr<PageProcess> process_;
  std::map<int64, CefRefPtr<HostFrame>> frames_;
  int64 main_frame_id_ = 0;
  int64 next_frame_id_ = 0;
  std::vector<CefString> history_;
  int history_index_ = -1;
  bool loading_ = false;
  bool muted_ = false;
  bool cursor_change_disabled_ = false;
  double zoom_ = 0;
  std::vector<CefString> plugins_;
  bool has_document_ = false;

  // UI thread only.
  HWND hwnd_ = nullptr;
  bool started_ = false;
  bool closing_ = false;
  bool closed_ = false;
  bool focus_editable_ = false;  // the page's focus is on an editable element
  bool unload_asked_ = false;    // waiting for the page's before-unload answer
  bool unload_done_ = false;     // the page may be left: the next close goes on
  uint64_t unload_seq_ = 0;
  uint64_t next_seq_ = 0;
  std::map<int64, Navigation> navigations_;  // by frame id
  std::set<int64> awaiting_;                 // frames whose document the page side is loading
  int view_w_ = 0, view_h_ = 0;
  std::vector<uint8_t> window_bits_;  // last frame of a windowed browser
  int bits_w_ = 0, bits_h_ = 0;

  IMPLEMENT_REFCOUNTING(HostBrowser);
};

}  // namespace yrq
