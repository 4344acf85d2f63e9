// The page side: browsers and frames as a page process (or the host's renderer
// thread in single-process mode) sees them. Everything here runs on the renderer
// thread unless stated.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "link.h"
#include "page_document.h"
#include "yrq_app.h"

namespace yrq {

class PageBrowser;
class PageSide;

class PageFrame : public CefFrame {
 public:
  PageFrame(PageBrowser* browser, int64 id, const CefString& name, int64 parent);

  bool IsValid() override { return browser_ != nullptr; }
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Delete() override {}
  void SelectAll() override {}
  void ViewSource() override {}
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override;
  void GetText(CefRefPtr<CefStringVisitor> visitor) override;
  void LoadRequest(CefRefPtr<CefRequest> request) override;
  void LoadURL(const CefString& url) override;
  void LoadString(const CefString& string_val, const CefString& url) override;
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  bool IsMain() override { return parent_ == 0; }
  bool IsFocused() override { return IsMain(); }
  CefString GetName() override { return name_; }
  int64 GetIdentifier() override { return id_; }
  CefRefPtr<CefFrame> GetParent() override;
  CefString GetURL() override { return url_; }
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override;
  void VisitDOM(CefRefPtr<CefDOMVisitor> visitor) override;

  // For the page model.
  PageBrowser* browser() { return browser_; }
  PageDocument* document() { return document_.get(); }
  int64 parentId() const { return parent_; }
  const std::string& source() const { return source_; }

  // Engine-internal.
  void load(const CefString& url, const std::string& mime, int status, std::vector<uint8_t> body, bool canBack,
            bool canForward);
  void dropDocument();
  void detach();
  // A load the host could not complete: the page side's OnLoadError (page_load_error.cpp).
  void loadFailed(int error, const CefString& errorText, const CefString& failedUrl);

 private:
  PageBrowser* browser_;  // kept alive by browser_ref_ until detach()
  CefRefPtr<CefBrowser> browser_ref_;
  int64 id_;
  CefString name_;
  int64 parent_;
  CefString url_;
  std::string source_;
  std::unique_ptr<PageDocument> document_;
  IMPLEMENT_REFCOUNTING(PageFrame);
};

class PageBrowser : public CefBrowser {
 public:
  PageBrowser(std::weak_ptr<PageSide> side, int id, bool popup, bool windowless, bool transparent, int frameRate,
              int width, int height, int64 mainFrameId);

  CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }
  bool CanGoBack() override { return can_back_; }
  void GoBack() override;
  bool CanGoForward() override { return can_forward_; }
  void GoForward() override;
  bool IsLoading() override { return loading_; }
  void Reload() override;
  void ReloadIgnoreCache() override { Reload(); }
  void StopLoad() override;
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == id_; }
  bool IsPopup() override { return popup_; }
  bool HasDocument() override;
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override;
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override;
  size_t GetFrameCount() override { return frames_.size(); }
  void GetFrameIdentifiers(std::vector<int64>& identifiers) override;
  void GetFrameNames(std::vector<CefString>& names) override;
  bool SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) override;
  bool QueryElementAttribute(int x, int y, int sx, int sy, double time, const CefString& name,
                             CefString& value) override;
  bool RegisterPlugin(const CefString& path, bool enable) override;
  bool SendProcessMessageRequest(CefProcessId target, int request_id, CefRefPtr<CefProcessMessage> message) override;

  // For the page model (renderer thread).
  int width() const { return width_; }
  int height() const { return height_; }
  bool transparent() const { return transparent_; }
  // Repaints soon, at most at the frame rate.
  void schedulePaint();
  // A child frame of `parent` (made known to the host); its document comes from a
  // navigation (requestNavigate).
  CefRefPtr<PageFrame> addChildFrame(int64 parent, const CefString& name);
  void removeChildFrame(int64 id);
  void requestNavigate(int64 frame, const CefString& url);
  void requestClose();
  void notifyConsole(const CefString& message, const CefString& source, int line);
  void notifyTitle(const CefString& title);
  void notifyCursor(int cursorType);
  void notifyTooltip(const CefString& text);
  // Focus moved; editable: onto an element that takes text (for the host's key events).
  void notifyEditableFocus(bool editable);
  bool sendToHost(const std::vector<uint8_t>& message);
  // Loads a sub-resource of frame through the host's resource path and waits for it
  // (bounded); false when it failed.
  bool fetch(int64 frame, const CefString& url, std::string* mime, int* status, std::vector<uint8_t>* body);
  // Asks the host for a page request of page_requests.h and waits (bounded); the answer's flag.
  bool pageRequest(int64 frame, int kind, const CefString& a, const CefString& b, const CefString& c, CefString* text);
  std::shared_ptr<PageSide> side() { return side_.lock(); }

  // Engine-internal.
  void handle(uint8_t type, const std::vector<uint8_t>& message);
  void releaseDocuments();
  void destroy();
  void setNavState(bool canBack, bool canForward) {
    can_back_ = canBack;
    can_forward_ = canForward;
  }
  void setLoading(bool l) { loading_ = l; }

 private:
  // Sends request (its i32 request id at id_at is filled here) and waits for the answer.
  bool askHost(const Bytes& request, size_t id_at, Bytes* answer, DWORD timeout_ms);
  void paint();
  // The rectangle of pixels that differ from the last frame sent (x, y, width, height);
  // the whole frame after a resize or an invalidation, or when nothing differs.
  void dirtyRect(const std::vector<uint8_t>& px, int rect[4]) const;
  void sendHistory(int delta);

  std::weak_ptr<PageSide> side_;
  const int id_;
  const bool popup_, windowless_, transparent_;
  const int frame_rate_;
  int width_, height_;
  int64 main_frame_id_;
  int64 next_child_id_;
  std::map<int64, CefRefPtr<PageFrame>> frames_;
  bool can_back_ = false, can_forward_ = false, loading_ = false;
  bool paint_pending_ = false;
  uint64_t last_paint_ = 0;
  std::vector<uint8_t> last_frame_;  // empty: the next paint is a whole one
  int last_frame_w_ = 0, last_frame_h_ = 0;
  IMPLEMENT_REFCOUNTING(PageBrowser);
};

class PageSide : public std::enable_shared_from_this<PageSide> {
 public:
  explicit PageSide(bool inHost);
  ~PageSide();
  // Sends what was sent before it first. The link delivers from the host as soon as
  // it exists, so the renderer may answer before the link is set here.
  void setLink(std::unique_ptr<Link> link);
  // Any thread: a message from the host, handled on the renderer thread.
  void receive(Bytes message);
  // Link thread: the host is gone.
  void onBroken();
  // Any thread. Kept until the link is set; false once it is closed.
  bool send(const Bytes& message);
  // Renderer thread: forgets every browser (the process is ending).
  void dropAll();
  void closeLink();
  // Page process main thread: waits until the host ends the process or the link
  // breaks; the exit code.
  int waitForExit();
  CefRefPtr<PageBrowser> browser(int id);
  bool inHost() const { return in_host_; }

 private:
  void handle(const Bytes& m);
  bool in_host_;
  std::mutex link_lock_;
  std::unique_ptr<Link> link_;
  std::vector<Bytes> early_;  // sent before the link was set
  bool link_closed_ = false;
  std::map<int, CefRefPtr<PageBrowser>> browsers_;
  HANDLE done_;
  int exit_code_ = 0;
};

}  // namespace yrq
