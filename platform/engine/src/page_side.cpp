// The page side: host messages on the renderer thread, the page-side callbacks in
// the engine's order, frame documents and painting.
#include "page_side.h"

#include <algorithm>
#include <cstring>

#include "engine.h"
#include "page_apis.h"
#include "messages.h"
#include "wire.h"

namespace yrq {

namespace {
// Runs the renderer's end of the link. PageSide::receive() settles replies and the exit request on
// the thread that delivers them and posts the rest to the renderer thread, where
// PageSide::handle() finds the browser and PageBrowser::handle() acts. A load builds a frame's
// document and ends in a scheduled paint; pixels, titles and requests go back through
// sendToHost(). askHost() makes a blocking call out of a message, which works because its reply
// skips the renderer's queue. Frames and their browser hold references to each other until
// detach() cuts them.
const int kFrameIdShift = 32;
// Child frame ids carry the browser id from bit 32 up and this value from bit 16 up, then count by
// one. Browser 3 starts at 0x300020000, so children of different browsers do not share ids.
const int64 kFirstChildFrame = 2;
const char kCrashUrl[] = "about:crash";
}  // namespace

// ---- PageFrame

PageFrame::PageFrame(PageBrowser* browser, int64 id, const CefString& name, int64 parent)
    : browser_(browser), browser_ref_(browser), id_(id), name_(name), parent_(parent) {}

// Hands out the bytes of the last loaded body, not the document as scripts have changed it. The
// visitor is called before this returns.
void PageFrame::GetSource(CefRefPtr<CefStringVisitor> visitor) {
  if (visitor) visitor->Visit(CefString(source_));
}

void PageFrame::GetText(CefRefPtr<CefStringVisitor> visitor) { GetSource(visitor); }

void PageFrame::LoadRequest(CefRefPtr<CefRequest> request) {
  // Just the URL travels to the host; the request's other fields are not passed on.
  if (request && browser_) browser_->requestNavigate(id_, request->GetURL());
}

void PageFrame::LoadURL(const CefString& url) {
  if (browser_) browser_->requestNavigate(id_, url);
}

// Sends the same message as requestNavigate(), with the flag set and the text filled in. Nothing
// changes here until the host answers with a document to load.
void PageFrame::LoadString(const CefString& html, const CefString& url) {
  if (!browser_) return;
  Writer w;
  w.u8(kMsgNavigate);
  w.i32(browser_->GetIdentifier());
  w.i64(id_);
  w.str(url);
  w.boolean(true);
  w.str(html);
  browser_->sendToHost(w.data());
}

void PageFrame::ExecuteJavaScript(const CefString& code, const CefString& url, int line) {
  if (document_) document_->executeScript(code, url, line);
}

// A parent id of 0 marks the main frame, which has no parent.
CefRefPtr<CefFrame> PageFrame::GetParent() { return parent_ && browser_ ? browser_->GetFrame(parent_) : nullptr; }

CefRefPtr<CefBrowser> PageFrame::GetBrowser() { return browser_ref_; }

CefRefPtr<CefV8Context> PageFrame::GetV8Context() { return document_ ? document_->context() : nullptr; }

void PageFrame::VisitDOM(CefRefPtr<CefDOMVisitor> visitor) {}

void PageFrame::dropDocument() {
  if (!document_) return;
  // release() runs while document_ is still set, so the page model can reach the document through
  // the frame as it lets go.
  document_->release();
  document_.reset();
}

void PageFrame::load(const CefString& url, const std::string& mime, int status, std::vector<uint8_t> body, bool canBack,
                     bool canForward) {
  if (lower(narrow(url)) == kCrashUrl) {
    std::shared_ptr<PageSide> side = browser_ ? browser_->side() : nullptr;
    if (side && !side->inHost()) {
      // The test address: the page process dies as a crash would.
      logCall("engine:crash");
      // The exit code is 0xC0000005, which the host's terminated() maps to TS_PROCESS_CRASHED. In
      // single-process mode this is skipped, since it would end the host, and the address loads
      // like others.
      TerminateProcess(GetCurrentProcess(), EXCEPTION_ACCESS_VIOLATION);
    }
  }
  // Handlers and page scripts run below and may remove the frame or close the browser. keep and b
  // hold both objects until this method returns.
  CefRefPtr<PageFrame> keep(this);
  CefRefPtr<PageBrowser> b(browser_);
  if (!b) return;
  CefRefPtr<CefRenderProcessHandler> rph = renderProcessHandler();
  CefRefPtr<CefLoadHandler> lh = rph ? rph->GetLoadHandler() : nullptr;
  // The loading state belongs to the whole browser, so loads in child frames leave it alone.
  if (IsMain()) {
    b->setNavState(canBack, canForward);
    b->setLoading(true);
    if (lh) lh->OnLoadingStateChange(b.get(), true, canBack, canForward);
  }
  // The frame shows its new address from load start on, as in the engine.
  url_ = url;
  if (lh) lh->OnLoadStart(b.get(), this);
  // The old document is dropped after OnLoadStart, so that callback still finds it in place,
  // though the frame already has the new URL.
  dropDocument();
  source_.assign(body.begin(), body.end());
  document_ = createPageDocument(this, url, mime, body);
  // detach() clears browser_, so null here means the frame was taken out while its document was
  // being built. The remaining callbacks and the report to the host are then left out.
  if (!browser_) return;  // closed by the document's scripts
  if (lh) lh->OnDocumentComplete(b.get(), this, 1);
  if (lh) lh->OnLoadEnd(b.get(), this, status);
  if (IsMain()) {
    b->setLoading(false);
    if (lh) lh->OnLoadingStateChange(b.get(), false, canBack, canForward);
  }
  Writer w;
  w.u8(kMsgDocumentLoaded);
  w.i32(b->GetIdentifier());
  w.i64(id_);
  // document_ is tested again because a handler above may have detached the frame.
  w.str(document_ ? document_->title() : CefString());
  w.i32(status);
  b->sendToHost(w.data());
  b->schedulePaint();
}

void PageFrame::detach() {
  // The document goes first, while browser_ is still set for anything its release() needs.
  dropDocument();
  browser_ = nullptr;
  // Ends the cycle in which the browser's map holds the frame and the frame holds the browser;
  // without this neither would be freed.
  browser_ref_ = nullptr;
}

// ---- PageBrowser

PageBrowser::PageBrowser(std::weak_ptr<PageSide> side, int id, bool popup, bool windowless, bool transparent,
                         int frameRate, int width, int height, int64 mainFrameId)
    : side_(side),
      id_(id),
      popup_(popup),
      windowless_(windowless),
      transparent_(transparent),
      frame_rate_(frameRate > 0 ? frameRate : 30),
      width_(width),
      height_(height),
      main_frame_id_(mainFrameId),
      next_child_id_((static_cast<int64>(id) << kFrameIdShift) | (kFirstChildFrame << 16)) {
  frames_[main_frame_id_] = new PageFrame(this, main_frame_id_, CefString(), 0);
}

namespace {

// Sub-resource loads the renderer thread waits for; their answers arrive on the
// link's thread and never queue behind the waiting renderer.
struct FetchWait {
  // Manual reset: once set it stays set, so an answer that arrives before the wait begins still
  // ends it.
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Bytes reply;
  ~FetchWait() { CloseHandle(done); }
};
std::mutex g_fetch_lock;
std::map<int32_t, std::shared_ptr<FetchWait>> g_fetches;
int32_t g_next_fetch = 1;
const DWORD kFetchTimeoutMs = 10000;
const int kDialogRequestKind = 3;  // kPageDialog of page_requests.h

bool takeFetchReply(const Bytes& m) {
  // Other message types are left to the caller. A reply has its request id right after the type,
  // with no browser id between them.
  if (m.empty() || m[0] != kMsgReply) return false;
  Reader r(m.data(), m.size());
  r.u8();
  int32_t id = r.i32();
  std::lock_guard<std::mutex> g(g_fetch_lock);
  auto it = g_fetches.find(id);
  // A reply that comes after its waiter timed out finds no entry. It still counts as taken, so it
  // does not reach the renderer's queue.
  if (it != g_fetches.end()) {
    it->second->reply = m;
    SetEvent(it->second->done);
  }
  return true;
}

// The link broke: nobody will answer, so every waiter stops waiting.
void releaseFetchWaits() {
  std::lock_guard<std::mutex> g(g_fetch_lock);
  // The replies stay empty, which askHost() reads as no answer.
  for (auto& kv : g_fetches) SetEvent(kv.second->done);
}

}  // namespace

// Sends request and blocks until its reply, the timeout or the end of the link. id_at is the byte
// offset of a four-byte placeholder in request, which is overwritten with a fresh id that the
// reply must repeat.
bool PageBrowser::askHost(const Bytes& request, size_t id_at, Bytes* answer, DWORD timeout_ms) {
  auto wait = std::make_shared<FetchWait>();
  int32_t id;
  {
    std::lock_guard<std::mutex> g(g_fetch_lock);
    id = g_next_fetch++;
    // Registered before sending, since the reply may arrive while sendToHost() is still running.
    g_fetches[id] = wait;
  }
  Bytes m = request;
  memcpy(&m[id_at], &id, sizeof id);
  // A failed send skips the wait. The last test tells a real reply from a wake-up by
  // releaseFetchWaits().
  bool answered = sendToHost(m) && WaitForSingleObject(wait->done, timeout_ms) == WAIT_OBJECT_0 && !wait->reply.empty();
  {
    std::lock_guard<std::mutex> g(g_fetch_lock);
    // Once the entry is gone, no other thread writes to wait->reply, so it can be read below
    // without the lock.
    g_fetches.erase(id);
  }
  if (answered) *answer = wait->reply;
  return answered;
}

// Returns true when the host reports error 0, whatever the status says. Without a reply the
// outputs keep their old values; with an error reply they are still written.
bool PageBrowser::fetch(int64 frame, const CefString& url, std::string* mime, int* status, std::vector<uint8_t>* body) {
  Writer w;
  w.u8(kMsgFetch);
  w.i32(id_);
  w.i64(frame);
  // Notes where the zero written next will lie, so askHost() can put the request id there.
  size_t id_at = w.data().size();
  w.i32(0);
  w.str(url);
  Bytes reply;
  if (!askHost(w.data(), id_at, &reply, kFetchTimeoutMs)) return false;
  Reader r(reply.data(), reply.size());
  r.u8();
  r.i32();
  int error = r.i32();
  *mime = r.str().ToString();
  *status = r.i32();
  *body = r.bytes();
  return !r.failed() && error == 0;
}

// Blocks the renderer thread until the host answers. Kind 3 and kinds from 100 up wait without
// limit, while kind 50, say, gives up after 10 s. A refusal and a missing answer both return
// false, but a refusal still fills text if it is given.
bool PageBrowser::pageRequest(int64 frame, int kind, const CefString& a, const CefString& b, const CefString& c,
                              CefString* text) {
  Writer w;
  w.u8(kMsgPageRequest);
  w.i32(id_);
  w.i64(frame);
  size_t id_at = w.data().size();
  w.i32(0);
  w.i32(kind);
  w.str(a);
  w.str(b);
  w.str(c);
  Bytes reply;
  // A script dialog waits for the user as long as the host lives; the rest is bounded.
  if (!askHost(w.data(), id_at, &reply,
               (kind == kDialogRequestKind || kind >= kPageApiFirst) ? INFINITE : kFetchTimeoutMs))
    return false;
  Reader r(reply.data(), reply.size());
  r.u8();
  r.i32();
  bool ok = r.boolean();
  CefString t = r.str();
  if (r.failed()) return false;
  if (text) *text = t;
  return ok;
}

bool PageBrowser::sendToHost(const std::vector<uint8_t>& m) {
  // Weak, so a browser that someone still holds does not keep the page side alive; sending then
  // just returns false.
  std::shared_ptr<PageSide> s = side_.lock();
  return s && s->send(m);
}

// The sign of delta gives the direction and 0 means reload. The history itself is not kept here,
// so the host has to act on the message.
void PageBrowser::sendHistory(int delta) {
  Writer w;
  w.u8(kMsgHistory);
  w.i32(id_);
  w.i32(delta);
  sendToHost(w.data());
}

void PageBrowser::GoBack() { sendHistory(-1); }
void PageBrowser::GoForward() { sendHistory(1); }
void PageBrowser::Reload() { sendHistory(0); }
void PageBrowser::StopLoad() { sendHistory(kHistoryStop); }

bool PageBrowser::HasDocument() {
  auto it = frames_.find(main_frame_id_);
  return it != frames_.end() && it->second->document() != nullptr;
}

CefRefPtr<CefFrame> PageBrowser::GetMainFrame() {
  auto it = frames_.find(main_frame_id_);
  return it == frames_.end() ? nullptr : it->second.get();
}

CefRefPtr<CefFrame> PageBrowser::GetFrame(int64 id) {
  auto it = frames_.find(id);
  return it == frames_.end() ? nullptr : it->second.get();
}

CefRefPtr<CefFrame> PageBrowser::GetFrame(const CefString& name) {
  // The map is ordered by id, so among frames of the same name the one with the lowest id is
  // returned.
  for (auto& f : frames_)
    if (f.second->GetName() == name) return f.second.get();
  return nullptr;
}

void PageBrowser::GetFrameIdentifiers(std::vector<int64>& ids) {
  for (auto& f : frames_) ids.push_back(f.first);
}

void PageBrowser::GetFrameNames(std::vector<CefString>& names) {
  for (auto& f : frames_) names.push_back(f.second->GetName());
}

bool PageBrowser::SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) {
  if (!message || target != PID_BROWSER) return false;
  logCall("CefBrowser::SendProcessMessage",
          std::to_string(id_) + "," + std::to_string(target) + "," + narrow(message->GetName()));
  Writer w;
  w.u8(kMsgProcessMessage);
  w.i32(id_);
  w.str(message->GetName());
  w.list(message->GetArgumentList());
  return sendToHost(w.data());
}

bool PageBrowser::QueryElementAttribute(int x, int y, int, int, double, const CefString& name, CefString& value) {
  value.clear();
  if (name.empty()) return false;
  auto it = frames_.find(main_frame_id_);
  if (it == frames_.end() || !it->second->document()) return false;
  value = it->second->document()->attributeAt(x, y, name);
  // An attribute that is present but empty gives the same false as a missing one.
  return !value.empty();
}

bool PageBrowser::RegisterPlugin(const CefString& path, bool) { return !path.empty(); }

bool PageBrowser::SendProcessMessageRequest(CefProcessId, int, CefRefPtr<CefProcessMessage>) { return false; }

// Merges paint requests and keeps them to the frame rate. At 30 frames the interval is 1000 / 30 =
// 33 ms: with the last paint at 1000 and now at 1010, the task runs in 23 ms; at 1050 it runs
// without delay. The constructor replaces rates of 0 or less, so the division is defined.
void PageBrowser::schedulePaint() {
  if (paint_pending_) return;
  paint_pending_ = true;
  uint64_t interval = 1000 / static_cast<uint64_t>(frame_rate_);
  uint64_t now = nowMs();
  int64 delay = last_paint_ + interval > now ? static_cast<int64>(last_paint_ + interval - now) : 0;
  CefRefPtr<PageBrowser> self(this);
  postTo(
      TID_RENDERER,
      [self] {
        // Cleared before painting, so a request made during paint() schedules another frame
        // instead of being lost.
        self->paint_pending_ = false;
        self->paint();
      },
      delay);
}

void PageBrowser::paint() {
  // destroy() empties frames_, so a paint task that is still queued at that time ends here.
  if (width_ <= 0 || height_ <= 0 || frames_.empty()) return;
  last_paint_ = nowMs();
  // Starts at zero, as PageDocument::paint() expects. The cast comes first so that the product is
  // computed in size_t and not in int.
  std::vector<uint8_t> px(static_cast<size_t>(width_) * height_ * 4, 0);
  auto it = frames_.find(main_frame_id_);
  PageDocument* doc = it == frames_.end() ? nullptr : it->second->document();
  bool transparent = windowless_ && transparent_;
  if (doc) {
    doc->paint(px.data(), width_, height_, transparent);
  } else if (!transparent) {
    // Without a document an opaque view is plain white; a transparent one stays all zero.
    std::fill(px.begin(), px.end(), 0xFF);
  }
  int dirty[4];
  // Must come before the swap below, as it compares with the previous frame. The rectangle is a
  // hint for the host; the full pixels are sent in any case.
  dirtyRect(px, dirty);
  Writer w;
  w.u8(kMsgPaint);
  w.i32(id_);
  w.i32(width_);
  w.i32(height_);
  for (int v : dirty) w.i32(v);
  w.bytes(px.data(), px.size());
  sendToHost(w.data());
  last_frame_.swap(px);
  last_frame_w_ = width_;
  last_frame_h_ = height_;
}

// Gives the smallest rectangle around all changed pixels as x, y, width, height. Changes at (10,
// 5) and (12, 9) give 10, 5, 3, 5.
void PageBrowser::dirtyRect(const std::vector<uint8_t>& px, int rect[4]) const {
  rect[0] = 0;
  rect[1] = 0;
  rect[2] = width_;
  rect[3] = height_;
  // Frames of different size cannot be compared, so the full view set above stands. This also
  // covers the first frame and the one after kMsgInvalidate, which empties last_frame_.
  if (last_frame_w_ != width_ || last_frame_h_ != height_ || last_frame_.size() != px.size()) return;
  const uint32_t* now = reinterpret_cast<const uint32_t*>(px.data());
  const uint32_t* before = reinterpret_cast<const uint32_t*>(last_frame_.data());
  int left = width_, top = height_, right = -1, bottom = -1;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const size_t i = static_cast<size_t>(y) * width_ + x;
      if (now[i] == before[i]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // With no changed pixel the rectangle is again the full view, not an empty one.
  if (right < 0) return;
  rect[0] = left;
  rect[1] = top;
  rect[2] = right - left + 1;
  rect[3] = bottom - top + 1;
}

CefRefPtr<PageFrame> PageBrowser::addChildFrame(int64 parent, const CefString& name) {
  if (!frames_.count(parent)) return nullptr;
  int64 id = next_child_id_++;
  CefRefPtr<PageFrame> f = new PageFrame(this, id, name, parent);
  // Entered in the map before the host is told, so a message the host sends back for this id finds
  // the frame.
  frames_[id] = f;
  Writer w;
  w.u8(kMsgFrameCreated);
  w.i32(id_);
  w.i64(id);
  w.i64(parent);
  w.str(name);
  sendToHost(w.data());
  return f;
}

void PageBrowser::removeChildFrame(int64 id) {
  if (id == main_frame_id_) return;
  auto it = frames_.find(id);
  if (it == frames_.end()) return;
  // Keeps the frame alive past the erase. It leaves the map first, so a lookup during detach() no
  // longer finds it.
  CefRefPtr<PageFrame> f = it->second;
  frames_.erase(it);
  f->detach();
  Writer w;
  w.u8(kMsgFrameRemoved);
  w.i32(id_);
  w.i64(id);
  sendToHost(w.data());
}

void PageBrowser::requestNavigate(int64 frame, const CefString& url) {
  Writer w;
  w.u8(kMsgNavigate);
  w.i32(id_);
  w.i64(frame);
  w.str(url);
  w.boolean(false);
  w.str(CefString());
  sendToHost(w.data());
}

// Asks the host and changes nothing here; the browser stays usable until kMsgBrowserDestroyed
// arrives.
void PageBrowser::requestClose() {
  Writer w;
  w.u8(kMsgCloseRequest);
  w.i32(id_);
  sendToHost(w.data());
}

void PageBrowser::notifyConsole(const CefString& message, const CefString& source, int line) {
  Writer w;
  w.u8(kMsgConsole);
  w.i32(id_);
  w.str(message);
  w.str(source);
  w.i32(line);
  sendToHost(w.data());
}

void PageBrowser::notifyTitle(const CefString& title) {
  Writer w;
  w.u8(kMsgTitle);
  w.i32(id_);
  w.str(title);
  sendToHost(w.data());
}

void PageBrowser::notifyCursor(int cursorType) {
  Writer w;
  w.u8(kMsgCursor);
  w.i32(id_);
  w.i32(cursorType);
  sendToHost(w.data());
}

void PageBrowser::notifyEditableFocus(bool editable) {
  Writer w;
  w.u8(kMsgEditableFocus);
  w.i32(id_);
  w.boolean(editable);
  sendToHost(w.data());
}

void PageBrowser::notifyTooltip(const CefString& text) {
  Writer w;
  w.u8(kMsgTooltip);
  w.i32(id_);
  w.str(text);
  sendToHost(w.data());
}

// Drops the documents but keeps the frames, so OnBrowserDestroyed can still look at them.
void PageBrowser::releaseDocuments() {
  for (auto& f : frames_) f.second->dropDocument();
}

void PageBrowser::destroy() {
  std::map<int64, CefRefPtr<PageFrame>> frames;
  // The frames move to a local map first: code that runs during detach() then sees a browser
  // without frames, and the loop's map cannot change under it.
  frames.swap(frames_);
  for (auto& f : frames) f.second->detach();
}

void PageBrowser::handle(uint8_t type, const std::vector<uint8_t>& m) {
  Reader r(m.data(), m.size());
  // Type and browser id were already read by PageSide::handle(); they are skipped to reach the
  // payload.
  r.u8();
  r.i32();
  PageDocument* doc = nullptr;
  auto main = frames_.find(main_frame_id_);
  // Input messages carry no frame id, so they go to the main frame's document.
  if (main != frames_.end()) doc = main->second->document();
  switch (type) {
    case kMsgLoadDocument: {
      int64 fid = r.i64();
      CefString url = r.str();
      std::string mime = r.str().ToString();
      int status = r.i32();
      std::vector<uint8_t> body = r.bytes();
      bool back = r.boolean(), fwd = r.boolean();
      auto it = frames_.find(fid);
      // The frame may have been removed while the message was on its way; such a load is dropped,
      // like a damaged one.
      if (r.failed() || it == frames_.end()) return;
      CefRefPtr<PageFrame> f = it->second;
      f->load(url, mime, status, std::move(body), back, fwd);
      break;
    }
    case kMsgLoadFailed: {
      int64 fid = r.i64();
      int error = r.i32();
      CefString text = r.str(), url = r.str();
      auto it = frames_.find(fid);
      if (!r.failed() && it != frames_.end()) it->second->loadFailed(error, text, url);
      break;
    }
    case kMsgExecuteScript: {
      int64 fid = r.i64();
      CefString code = r.str(), url = r.str();
      int line = r.i32();
      auto it = frames_.find(fid);
      if (!r.failed() && it != frames_.end()) it->second->ExecuteJavaScript(code, url, line);
      break;
    }
    case kMsgResize:
      width_ = r.i32();
      height_ = r.i32();
      schedulePaint();
      break;
    case kMsgInvalidate:
      // With no previous frame to compare, the next paint reports the whole view as changed.
      last_frame_.clear();
      schedulePaint();
      break;
    case kMsgMouseClick: {
      int x = r.i32(), y = r.i32();
      uint32 mods = r.u32();
      int button = r.i32();
      bool up = r.boolean();
      int count = r.i32();
      // What the click does by default, unless the page prevented it.
      bool go_on = !doc || doc->mouseClick(x, y, mods, button, up, count);
      // The file dialog opens on the release of a single left click. The type is compared in lower
      // case, so "FILE" in the page's markup matches too.
      if (go_on && doc && button == MBT_LEFT && up && count == 1 &&
          lowerW(doc->attributeAt(x, y, "type").ToWString()) == L"file")
        runFileChooser(this, main_frame_id_, doc, x, y);
      if (go_on && button == MBT_RIGHT && up && count == 1) {
        // The engine's context menu is the host's to show.
        Writer w;
        w.u8(kMsgContextMenu);
        w.i32(id_);
        w.i64(main_frame_id_);
        w.i32(x);
        w.i32(y);
        w.boolean(doc && doc->editableAt(x, y));
        sendToHost(w.data());
      }
      break;
    }
    case kMsgMouseMove: {
      int x = r.i32(), y = r.i32();
      uint32 mods = r.u32();
      bool leave = r.boolean();
      if (doc) doc->mouseMove(x, y, mods, leave);
      break;
    }
    case kMsgMouseWheel: {
      int x = r.i32(), y = r.i32();
      uint32 mods = r.u32();
      int dx = r.i32(), dy = r.i32();
      if (doc) doc->mouseWheel(x, y, mods, dx, dy);
      break;
    }
    case kMsgKey: {
      CefKeyEvent k = readKey(r);
      // A key the page did not take goes back to the host for the client's OnKeyEvent.
      if (!doc || doc->key(k)) {
        Writer w;
        w.u8(kMsgKeyAfterPage);
        w.i32(id_);
        writeKey(w, k);
        sendToHost(w.data());
      }
      break;
    }
    case kMsgFocus: {
      bool f = r.boolean();
      if (doc) doc->focus(f);
      break;
    }
    case kMsgCaptureLost:
      if (doc) doc->captureLost();
      break;
    case kMsgStopLoad:
      break;
    case kMsgBeforeUnload: {
      // The page wants the user asked when its handler returns or sets a text.
      static const char kScript[] =
          "(function () { var h = window.onbeforeunload; if (typeof h !== 'function') return null;"
          " var e = { returnValue: '' }; var r = h.call(window, e);"
          " if (typeof r === 'string') return r; return e.returnValue ? String(e.returnValue) : null; })()";
      bool ask = false;
      CefString text;
      CefRefPtr<CefV8Context> ctx = doc ? doc->context() : nullptr;
      CefRefPtr<CefV8Value> rv;
      CefRefPtr<CefV8Exception> ex;
      // The script gives null when there is no handler or nothing to ask, and that fails
      // IsString(). A handler that returns "Stay?" gives ask = true with that text; one that sets
      // returnValue to 1 gives "1".
      if (ctx && ctx->Eval(kScript, rv, ex) && rv && rv->IsString()) {
        ask = true;
        text = rv->GetStringValue();
      }
      // Sent in every case, with ask false if there is no document or context or if the script
      // threw.
      Writer w;
      w.u8(kMsgBeforeUnloadAnswer);
      w.i32(id_);
      w.boolean(ask);
      w.str(text);
      sendToHost(w.data());
      break;
    }
    case kMsgProcessMessage: {
      CefString name = r.str();
      CefRefPtr<CefListValue> args = r.list();
      if (r.failed()) return;
      CefRefPtr<CefRenderProcessHandler> rph = renderProcessHandler();
      if (rph) rph->OnProcessMessageReceived(this, PID_BROWSER, makeProcessMessage(name, args));
      break;
    }
  }
}

// ---- PageSide

PageSide::PageSide(bool inHost) : in_host_(inHost) { done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr); }

PageSide::~PageSide() {
  // The link goes first because its callbacks, receive() and onBroken(), signal done_.
  closeLink();
  CloseHandle(done_);
}

void PageSide::setLink(std::unique_ptr<Link> link) {
  std::lock_guard<std::mutex> g(link_lock_);
  if (link_closed_) return;
  link_ = std::move(link);
  // Sent in their old order and under link_lock_, so a concurrent send() cannot slip in ahead of
  // them.
  for (const Bytes& m : early_) link_->send(m);
  early_.clear();
}

void PageSide::closeLink() {
  std::unique_ptr<Link> l;
  {
    std::lock_guard<std::mutex> g(link_lock_);
    // Taken out under the lock but closed outside it: a callback that calls send() during the
    // close would otherwise block on link_lock_. From here on send() returns false.
    l.swap(link_);
    link_closed_ = true;
    early_.clear();
  }
  if (l) l->close();
}

bool PageSide::send(const Bytes& m) {
  std::lock_guard<std::mutex> g(link_lock_);
  if (link_) return link_->send(m);
  if (link_closed_) return false;
  early_.push_back(m);
  // Before setLink() true means queued, not delivered.
  return true;
}

void PageSide::receive(Bytes m) {
  if (m.empty()) return;
  // Replies must not be posted to the renderer thread: it may be blocked in askHost() waiting for
  // this one.
  if (takeFetchReply(m)) return;
  if (m[0] == kMsgExit) {
    releaseFetchWaits();  // a renderer waiting for the host must not hold up the end
    exit_code_ = 0;
    SetEvent(done_);
    return;
  }
  std::shared_ptr<PageSide> self = shared_from_this();
  auto shared = std::make_shared<Bytes>(std::move(m));
  // Posting in order of arrival keeps the host's order on the renderer thread; self holds the page
  // side until the task has run.
  postTo(TID_RENDERER, [self, shared] { self->handle(*shared); });
}

void PageSide::onBroken() {
  // Losing the host counts as a normal end, with the same exit code as kMsgExit.
  exit_code_ = 0;
  releaseFetchWaits();
  SetEvent(done_);
}

int PageSide::waitForExit() {
  WaitForSingleObject(done_, INFINITE);
  return exit_code_;
}

CefRefPtr<PageBrowser> PageSide::browser(int id) {
  auto it = browsers_.find(id);
  return it == browsers_.end() ? nullptr : it->second;
}

void PageSide::dropAll() {
  std::map<int, CefRefPtr<PageBrowser>> all;
  all.swap(browsers_);
  // Drops browsers the host did not close one by one; OnBrowserDestroyed is not called for them.
  for (auto& b : all) b.second->destroy();
}

void PageSide::handle(const Bytes& m) {
  Reader r(m.data(), m.size());
  uint8_t type = r.u8();
  CefRefPtr<CefRenderProcessHandler> rph = renderProcessHandler();
  // kMsgInit belongs to no browser and carries no id, so it is handled before the id is read.
  if (type == kMsgInit) {
    CefRefPtr<CefListValue> extra = r.list();
    // A damaged list becomes an empty one, so the handler and the size logged below get a real
    // object.
    if (r.failed()) extra = CefListValue::Create();
    logCall("engine:OnRenderThreadCreated", std::to_string(extra->GetSize()));
    if (rph) {
      rph->OnRenderThreadCreated(extra);
      rph->OnWebKitInitialized();
    }
    return;
  }
  int id = r.i32();
  if (r.failed()) return;
  if (type == kMsgBrowserCreated) {
    bool popup = r.boolean(), windowless = r.boolean(), transparent = r.boolean();
    int rate = r.i32(), w = r.i32(), h = r.i32();
    int64 mainId = r.i64();
    // A second message with a known id is ignored; replacing the entry would lose a live browser
    // and its frames.
    if (r.failed() || browsers_.count(id)) return;
    CefRefPtr<PageBrowser> b =
        new PageBrowser(shared_from_this(), id, popup, windowless, transparent, rate, w, h, mainId);
    // Entered before OnBrowserCreated, so code called from there can find it through browser().
    browsers_[id] = b;
    if (rph) rph->OnBrowserCreated(b.get());
    // Gives the host a first frame before any document has loaded.
    b->schedulePaint();
    return;
  }
  auto it = browsers_.find(id);
  if (it == browsers_.end()) return;
  // Holds the browser while it is handled; erasing the map entry below could otherwise free it.
  CefRefPtr<PageBrowser> b = it->second;
  if (type == kMsgBrowserDestroyed) {
    browsers_.erase(it);
    // The order matters: documents and their script contexts go first, then the handler sees a
    // browser that still has its frames, and destroy() cuts the references last.
    b->releaseDocuments();
    if (rph) rph->OnBrowserDestroyed(b.get());
    b->destroy();
    return;
  }
  b->handle(type, m);
}

}  // namespace yrq
