// Host-side browsers: creation, navigation and load events, painting, input
// forwarding, closing.
#include "host_browser.h"

#include "engine.h"
#include "context_menu.h"
#include "download.h"
#include "loader.h"
#include "page_api_requests.h"
#include "messages.h"
#include "page_process.h"
#include "page_requests.h"
#include "url.h"
#include "wire.h"

namespace yrq {

namespace {

// Runs the host's half of a browser: it loads documents, calls the client's handlers and exchanges
// byte messages with the page process that renders. start() sets up the main frame, the window or
// view size and the process; a navigation then goes through beginNavigation, a LoadJob, onLoadDone
// and commit, and ends when the page answers kMsgDocumentLoaded. Window messages and client calls
// become input messages, and onMessage handles what comes back. Closing runs from CloseBrowser
// through the before-unload question and DoClose to destroy(). lock_ covers state such as
// process_, frames_ and the history, and is released before client handlers run.
const wchar_t kBrowserWindowClass[] = L"YrqBrowserWindow";
// A frame id carries its browser's id in the bits above this shift and a per-browser number below,
// so ids differ between browsers and the owner can be read back from an id.
const int kFrameIdShift = 32;

std::string boolText(bool b) { return b ? "1" : "0"; }

// Declared ahead because registerWindowClass needs its address.
LRESULT CALLBACK browserWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// The class is registered once per process. done stays false after a real failure, so the next
// createWindow tries again; a class that already exists counts as success.
void registerWindowClass() {
  static bool done = false;
  if (done) return;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  // Without CS_DBLCLKS Windows reports the second press as a plain button-down, and the
  // double-click cases in browserWindowProc would not occur.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = browserWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kBrowserWindowClass;
  done = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Reads the key state that belongs to the message being handled. The high bit of GetKeyState means
// the key is down; the low bit is the toggle state and is masked out. Mouse buttons are not
// reported.
uint32 keyModifiers() {
  uint32 m = 0;
  if (GetKeyState(VK_SHIFT) & 0x8000) m |= EVENTFLAG_SHIFT_DOWN;
  if (GetKeyState(VK_CONTROL) & 0x8000) m |= EVENTFLAG_CONTROL_DOWN;
  if (GetKeyState(VK_MENU) & 0x8000) m |= EVENTFLAG_ALT_DOWN;
  return m;
}

LRESULT CALLBACK browserWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    CREATESTRUCTW* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  HostBrowser* b = reinterpret_cast<HostBrowser*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!b) return DefWindowProcW(hwnd, msg, wp, lp);
  CefMouseEvent ev;
  ev.x = static_cast<short>(LOWORD(lp));
  ev.y = static_cast<short>(HIWORD(lp));
  ev.modifiers = keyModifiers();
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      b->paintWindow(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      b->onWindowResized();
      return 0;
    case WM_DESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      b->onWindowDestroyed();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: {
      MouseButtonType t = (msg <= WM_LBUTTONDBLCLK) ? MBT_LEFT : (msg <= WM_RBUTTONDBLCLK) ? MBT_RIGHT : MBT_MIDDLE;
      bool up = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP;
      bool dbl = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
      if (!up) ::SetFocus(hwnd);
      Writer w;
      w.u8(kMsgMouseClick);
      w.i32(b->GetIdentifier());
      w.i32(ev.x);
      w.i32(ev.y);
      w.u32(ev.modifiers);
      w.i32(t);
      w.boolean(up);
      w.i32(dbl ? 2 : 1);
      b->sendToPage(w.data());
      return 0;
    }
    case WM_MOUSEMOVE: {
      Writer w;
      w.u8(kMsgMouseMove);
      w.i32(b->GetIdentifier());
      w.i32(ev.x);
      w.i32(ev.y);
      w.u32(ev.modifiers);
      w.boolean(false);
      b->sendToPage(w.data());
      return 0;
    }
    case WM_MOUSEWHEEL: {
      POINT pt = {ev.x, ev.y};
      ScreenToClient(hwnd, &pt);
      Writer w;
      w.u8(kMsgMouseWheel);
      w.i32(b->GetIdentifier());
      w.i32(pt.x);
      w.i32(pt.y);
      w.u32(ev.modifiers);
      w.i32(0);
      w.i32(GET_WHEEL_DELTA_WPARAM(wp));
      b->sendToPage(w.data());
      return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR: {
      CefKeyEvent k;
      k.type = (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) ? KEYEVENT_RAWKEYDOWN
               : (msg == WM_KEYUP || msg == WM_SYSKEYUP)   ? KEYEVENT_KEYUP
                                                           : KEYEVENT_CHAR;
      k.windows_key_code = static_cast<int>(wp);
      k.native_key_code = static_cast<int>(lp);
      k.is_system_key = msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP || msg == WM_SYSCHAR;
      k.modifiers = keyModifiers();
      if (k.type == KEYEVENT_CHAR) k.character = k.unmodified_character = static_cast<wchar_t>(wp);
      b->SendKeyEvent(k);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      Writer w;
      w.u8(kMsgFocus);
      w.i32(b->GetIdentifier());
      w.boolean(msg == WM_SETFOCUS);
      b->sendToPage(w.data());
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

HostBrowser::HostBrowser(int id, const CefWindowInfo& info, CefRefPtr<CefClient> client,
                         const CefBrowserSettings& settings, CefRefPtr<CefRequestContext> context, bool popup)
    : id_(id),
      info_(info),
      client_(client),
      settings_(settings),
      context_(context),
      popup_(popup),
      windowless_(info.windowless_rendering_enabled != 0),
      transparent_(info.transparent_painting_enabled != 0) {}

HostBrowser::~HostBrowser() {}

// Runs fn at once when already on the UI thread, so its effects, client callbacks included, happen
// before this returns. From another thread fn is posted, and the caller must not count on its
// results yet.
void HostBrowser::runOnUI(std::function<void()> fn) {
  if (CefCurrentlyOn(TID_UI)) {
    fn();
    return;
  }
  // Holds the browser until the posted task has run, even if everyone else lets go of it
  // meanwhile.
  CefRefPtr<HostBrowser> self(this);
  postTo(TID_UI, [self, fn] { fn(); });
}

CefRefPtr<CefRequestHandler> HostBrowser::requestHandler() { return client_ ? client_->GetRequestHandler() : nullptr; }
CefRefPtr<CefLoadHandler> HostBrowser::loadHandler() { return client_ ? client_->GetLoadHandler() : nullptr; }
CefRefPtr<CefDisplayHandler> HostBrowser::displayHandler() { return client_ ? client_->GetDisplayHandler() : nullptr; }

// Returns a counted copy taken under the lock, so the caller can go on using the process while
// onProcessTerminated or destroy() clears the member.
std::shared_ptr<PageProcess> HostBrowser::process() {
  std::lock_guard<std::mutex> g(lock_);
  return process_;
}

// Without a page process the message is dropped and the caller is not told. Code that needs to
// know, such as SendProcessMessage, fetches the process itself.
void HostBrowser::sendToPage(const Bytes& m) {
  std::shared_ptr<PageProcess> p = process();
  if (p) p->send(m);
}

// Posted even when called on the UI thread, so a reply is sent from there whichever thread
// produced it, and not from inside the caller.
void HostBrowser::replyToPage(int32_t request, bool ok, const CefString& text) {
  CefRefPtr<HostBrowser> self(this);
  postTo(TID_UI, [self, request, ok, text] {
    Writer w;
    w.u8(kMsgReply);
    w.i32(request);
    w.boolean(ok);
    w.str(text);
    self->sendToPage(w.data());
  });
}

// Second half of creation. The order matters: the main frame and view size must exist before the
// page process hears of the browser, and the page must know the browser before it is sent a
// document.
void HostBrowser::start(const CefString& url) {
  // Closed between creation and this call; destroy() has then already taken it out of the registry
  // without a word to the client.
  if (closed_) return;
  started_ = true;
  // The main frame has number 1: for browser 3 the id is 3 * 2^32 + 1 = 12884901889.
  main_frame_id_ = (static_cast<int64>(id_) << kFrameIdShift) | 1;
  next_frame_id_ = main_frame_id_ + 1;
  {
    std::lock_guard<std::mutex> g(lock_);
    frames_[main_frame_id_] = new HostFrame(this, main_frame_id_, CefString(), 0);
  }
  if (windowless_)
    queryViewSize(view_w_, view_h_);
  else
    createWindow();
  // Comes before OnAfterCreated because SendProcessMessage returns false while there is no
  // process.
  attachProcess();
  CefRefPtr<CefLifeSpanHandler> ls = client_ ? client_->GetLifeSpanHandler() : nullptr;
  if (ls) ls->OnAfterCreated(this);
  if (closed_) return;  // closed from inside OnAfterCreated
  sendBrowserCreated();
  if (!url.empty()) {
    CefRefPtr<CefRequest> r = CefRequest::Create();
    r->SetURL(url);
    navigate(frame(main_frame_id_), r, -1);
  }
}

void HostBrowser::createWindow() {
  registerWindowClass();
  DWORD style = info_.style;
  if (info_.parent_window && !(style & WS_POPUP)) style |= WS_CHILD;
  style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  hwnd_ = CreateWindowExW(info_.ex_style, kBrowserWindowClass, info_.window_name.c_str(), style, info_.x, info_.y,
                          info_.width, info_.height, info_.parent_window, (style & WS_CHILD) ? info_.menu : nullptr,
                          GetModuleHandleW(nullptr), this);
  if (hwnd_) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    view_w_ = rc.right - rc.left;
    view_h_ = rc.bottom - rc.top;
  }
  info_.window = hwnd_;
}

// Asks the client for the size of a windowless view. The result is 0 by 0 without a render handler
// or when GetViewRect returns false, and negative sizes become 0. Callers pass view_w_ and view_h_
// themselves, so these read 0 while the client is being asked.
void HostBrowser::queryViewSize(int& w, int& h) {
  w = h = 0;
  CefRefPtr<CefRenderHandler> rh = client_ ? client_->GetRenderHandler() : nullptr;
  CefRect r;
  if (rh && rh->GetViewRect(this, r)) {
    w = std::max(0, r.width);
    h = std::max(0, r.height);
  }
}

// Gives the browser a page process, both at the start and when beginNavigation finds that the
// earlier one has ended. In single-process mode the browsers share one in-host PageProcess as long
// as it has not ended; otherwise each call starts a new process.
void HostBrowser::attachProcess() {
  Engine& e = engine();
  std::shared_ptr<PageProcess> p;
  {
    std::lock_guard<std::recursive_mutex> g(e.lock);
    if (e.single_process) {
      for (auto& q : e.processes)
        if (q->inHost() && !q->ended()) p = q;
      if (!p) {
        p = std::make_shared<PageProcess>(true);
        e.processes.push_back(p);
        p->start();
      }
    } else {
      p = std::make_shared<PageProcess>(false);
      e.processes.push_back(p);
      p->start();
    }
  }
  p->addBrowser(id_);
  // The engine's lock has been released by now, so the two locks are not held together here. Keep
  // it that way: code holding lock_ in the other order could then deadlock.
  std::lock_guard<std::mutex> g(lock_);
  process_ = p;
}

// Introduces the browser to a page process. It is sent again when a new process replaces an ended
// one, since that one knows nothing of the browser.
void HostBrowser::sendBrowserCreated() {
  // A rate of zero or less counts as not set and becomes 30.
  int rate = settings_.windowless_frame_rate > 0 ? settings_.windowless_frame_rate : 30;
  Writer w;
  w.u8(kMsgBrowserCreated);
  w.i32(id_);
  w.boolean(popup_);
  w.boolean(windowless_);
  // Transparency is passed on just for windowless browsers; a window is painted opaque.
  w.boolean(windowless_ && transparent_);
  w.i32(rate);
  w.i32(view_w_);
  w.i32(view_h_);
  w.i64(main_frame_id_);
  sendToPage(w.data());
}

void HostBrowser::sendResize() {
  Writer w;
  w.u8(kMsgResize);
  w.i32(id_);
  w.i32(view_w_);
  w.i32(view_h_);
  sendToPage(w.data());
}

// Null for an unknown id. The counted reference keeps the frame object alive even if the page
// removes the frame right afterwards.
CefRefPtr<HostFrame> HostBrowser::frame(int64 id) {
  std::lock_guard<std::mutex> g(lock_);
  auto it = frames_.find(id);
  return it == frames_.end() ? nullptr : it->second;
}

void HostBrowser::setLoading(bool loading) {
  bool back, fwd;
  {
    std::lock_guard<std::mutex> g(lock_);
    // The client hears of changes only; calling this again with the same state does nothing, which
    // lets finishLoading be called freely.
    if (loading_ == loading) return;
    loading_ = loading;
    back = history_index_ > 0;
    fwd = history_index_ + 1 < static_cast<int>(history_.size());
  }
  // Called after lock_ is released: a handler that asks CanGoBack or IsLoading would otherwise
  // wait for a lock its own thread holds.
  CefRefPtr<CefLoadHandler> lh = loadHandler();
  if (lh) lh->OnLoadingStateChange(this, loading, back, fwd);
}

// The common start of every navigation. It asks the client, makes sure there is a page process,
// replaces the frame's running navigation and turns the loading state on. Null means that nothing
// was started and nothing has to be undone.
HostBrowser::Navigation* HostBrowser::beginNavigation(CefRefPtr<HostFrame> fr, CefRefPtr<CefRequest> request,
                                                      int historyIndex, bool isRedirect) {
  if (!fr || !request || closing_ || closed_ || !started_) return nullptr;
  CefRefPtr<CefRequestHandler> rh = requestHandler();
  if (rh && rh->OnBeforeBrowse(this, fr.get(), request, isRedirect)) return nullptr;
  // The client may have closed the browser from inside OnBeforeBrowse.
  if (closing_ || closed_) return nullptr;
  if (!process()) {
    // The page process ended earlier: a new one serves this navigation.
    attachProcess();
    sendBrowserCreated();
  }
  auto it = navigations_.find(fr->GetIdentifier());
  // A frame has at most one navigation; the newer one wins. The job can be null, as loadString
  // works without one.
  if (it != navigations_.end() && it->second.job) it->second.job->cancel();
  Navigation& n = navigations_[fr->GetIdentifier()];
  // The new number makes late results of the replaced navigation recognisable: onRedirect and
  // onLoadDone drop whatever carries another number.
  n.seq = ++next_seq_;
  n.frame = fr;
  n.request = request;
  n.history_index = historyIndex;
  n.job = nullptr;
  setLoading(true);
  return &n;
}

void HostBrowser::navigate(CefRefPtr<HostFrame> fr, CefRefPtr<CefRequest> request, int historyIndex, bool isRedirect) {
  Navigation* n = beginNavigation(fr, request, historyIndex, isRedirect);
  if (!n) return;
  n->job = new LoadJob(this, fr, request, n->seq);
  n->job->start();
}

// Shows a given text as if it had been loaded from url: a finished 200 text/html result in UTF-8,
// without a LoadJob. The history keeps just the URL, so going back to this entry later requests
// that URL and not the text.
void HostBrowser::loadString(CefRefPtr<HostFrame> fr, const CefString& html, const CefString& url) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  Navigation* n = beginNavigation(fr, request, -1, false);
  if (!n) return;
  LoadResult r;
  r.url = url;
  r.mime = "text/html";
  r.status = 200;
  std::string utf8 = html.ToString();
  r.body.assign(utf8.begin(), utf8.end());
  uint64_t seq = n->seq;
  CefRefPtr<HostBrowser> self(this);
  auto shared = std::make_shared<LoadResult>(std::move(r));
  // Posted, so that the result comes after the caller has returned, as with a real load. A
  // navigation of this frame started in between has a newer number, and this result is then
  // dropped.
  postTo(TID_UI, [self, fr, seq, shared] { self->onLoadDone(seq, fr, std::move(*shared)); });
}

// A redirect goes on as the same navigation with a new job: number and history index stay, so
// going back through a redirecting page still adds no history entry. The client is asked again and
// may refuse the new address.
void HostBrowser::onRedirect(uint64_t seq, CefRefPtr<HostFrame> fr, CefRefPtr<CefRequest> request) {
  auto it = navigations_.find(fr->GetIdentifier());
  if (it == navigations_.end() || it->second.seq != seq || closed_) return;
  CefRefPtr<CefRequestHandler> rh = requestHandler();
  if (rh && rh->OnBeforeBrowse(this, fr.get(), request, true)) {
    // Erased before failLoad, whose finishLoading would otherwise still count this navigation and
    // leave the browser loading.
    navigations_.erase(it);
    failLoad(fr, ERR_ABORTED, request->GetURL());
    return;
  }
  it->second.request = request;
  it->second.job = new LoadJob(this, fr, request, seq);
  it->second.job->start();
}

void HostBrowser::onLoadDone(uint64_t seq, CefRefPtr<HostFrame> fr, LoadResult result) {
  auto it = navigations_.find(fr->GetIdentifier());
  // Replaced, stopped or removed navigations end here without a trace.
  if (it == navigations_.end() || it->second.seq != seq || closed_) return;
  int historyIndex = it->second.history_index;
  CefString displayUrl = it->second.request->GetURL();
  // What is needed has been copied out. The entry must be gone before the handlers below run, as
  // they may start another navigation of the same frame, and finishLoading looks at this map.
  navigations_.erase(it);
  if (result.error) {
    failLoad(fr, result.error, result.url);
    return;
  }
  commit(fr, result, historyIndex, displayUrl);
}

static bool isPageMime(const std::string& mime) {
  return mime.compare(0, 5, "text/") == 0 || mime.compare(0, 6, "image/") == 0 || mime == "application/xhtml+xml" ||
         mime == "application/xml" || mime == "application/json" || mime == "application/javascript";
}

void HostBrowser::commit(CefRefPtr<HostFrame> fr, const LoadResult& result, int historyIndex,
                         const CefString& displayUrl) {
  if (!isPageMime(result.mime)) {
    // Not a page: a download; the page stays.
    logCall("download", narrow(result.url) + "," + result.mime);
    // The navigation is already erased, so this ends the loading state unless another frame is
    // still busy. History, address and document stay untouched.
    finishLoading();
    startDownload(this, result);
    return;
  }
  CefString url = result.url.empty() ? displayUrl : result.url;
  fr->setUrl(url);
  fr->setSource(result.body);
  // Loads in subframes do not touch the history or the address.
  if (fr->IsMain()) {
    std::lock_guard<std::mutex> g(lock_);
    has_document_ = true;
    // Back, forward and reload pass the index they aim at, so the position moves and the list
    // keeps its entries.
    if (historyIndex >= 0 && historyIndex < static_cast<int>(history_.size())) {
      history_index_ = historyIndex;
    } else {
      // A new page cuts off the forward entries: with A, B, C and the position on B (1), loading D
      // resizes the list to A, B, appends D and sets the index to 2.
      history_.resize(history_index_ + 1);
      history_.push_back(url);
      history_index_ = static_cast<int>(history_.size()) - 1;
    }
  }
  // From here the frame counts as loading until the page reports kMsgDocumentLoaded; the
  // navigation itself is already out of the map.
  awaiting_.insert(fr->GetIdentifier());
  CefRefPtr<CefLoadHandler> lh = loadHandler();
  if (lh) lh->OnLoadStart(this, fr.get());
  if (fr->IsMain()) {
    CefRefPtr<CefDisplayHandler> dh = displayHandler();
    if (dh) dh->OnAddressChange(this, fr.get(), url);
  }
  // A handler may have closed the browser, and then the page side has been told that it is gone.
  if (closed_) return;
  Writer w;
  w.u8(kMsgLoadDocument);
  w.i32(id_);
  w.i64(fr->GetIdentifier());
  w.str(url);
  w.str(CefString(result.mime));
  w.i32(result.status);
  w.bytes(result.body.data(), result.body.size());
  // These two take lock_ themselves, so they must stay outside the block above that holds it.
  w.boolean(CanGoBack());
  w.boolean(CanGoForward());
  sendToPage(w.data());
}

// Reports a failed load to the client, then to the page, and last ends the loading state, so
// OnLoadError comes before OnLoadingStateChange. The frame's URL and the history keep their
// earlier values.
void HostBrowser::failLoad(CefRefPtr<HostFrame> fr, int error, const CefString& url) {
  CefRefPtr<CefLoadHandler> lh = loadHandler();
  if (lh) lh->OnLoadError(this, fr.get(), static_cast<cef_errorcode_t>(error), errorText(error), url);
  // The page side hears the failure too, for its own load handler.
  if (!closed_) {
    Writer w;
    w.u8(kMsgLoadFailed);
    w.i32(id_);
    w.i64(fr->GetIdentifier());
    w.i32(error);
    w.str(errorText(error));
    w.str(url);
    sendToPage(w.data());
  }
  finishLoading();
}

// The browser is loading while a frame is being fetched (navigations_) or displayed (awaiting_). A
// main page that is done while a subframe is still being fetched leaves the state on.
void HostBrowser::finishLoading() {
  if (navigations_.empty() && awaiting_.empty()) setLoading(false);
}

void HostBrowser::onMessage(uint8_t type, Bytes m) {
  if (closed_) return;
  Reader r(m.data(), m.size());
  r.u8();
  r.i32();  // browser id, already routed
  switch (type) {
    case kMsgPaint: {
      int w = r.i32(), h = r.i32();
      CefRect dirty;
      dirty.x = r.i32();
      dirty.y = r.i32();
      dirty.width = r.i32();
      dirty.height = r.i32();
      std::vector<uint8_t> px = r.bytes();
      if (r.failed() || w <= 0 || h <= 0 || px.size() != static_cast<size_t>(w) * h * 4) return;
      if (windowless_) {
        if (w != view_w_ || h != view_h_) return;  // a frame of an older size
        CefRefPtr<CefRenderHandler> rh = client_ ? client_->GetRenderHandler() : nullptr;
        if (rh) {
          RectList rects(1, dirty);
          rh->OnPaint(this, PET_VIEW, rects, px.data(), w, h);
        }
      } else if (hwnd_) {
        window_bits_.swap(px);
        bits_w_ = w;
        bits_h_ = h;
        InvalidateRect(hwnd_, nullptr, FALSE);
      }
      break;
    }
    case kMsgDocumentLoaded: {
      int64 fid = r.i64();
      CefString title = r.str();
      int status = r.i32();
      CefRefPtr<HostFrame> fr = frame(fid);
      if (!fr || !awaiting_.erase(fid)) return;
      if (fr->IsMain()) {
        CefRefPtr<CefDisplayHandler> dh = displayHandler();
        if (dh) dh->OnTitleChange(this, title.empty() ? fr->GetURL() : title);
      }
      CefRefPtr<CefLoadHandler> lh = loadHandler();
      if (lh) lh->OnLoadEnd(this, fr.get(), status);
      finishLoading();
      break;
    }
    case kMsgNavigate: {
      int64 fid = r.i64();
      CefString url = r.str();
      bool isText = r.boolean();
      CefString text = r.str();
      CefRefPtr<HostFrame> fr = frame(fid);
      if (!fr) fr = frame(main_frame_id_);
      if (isText) {
        loadString(fr, text, url);
        break;
      }
      CefRefPtr<CefRequest> req = CefRequest::Create();
      req->SetURL(url);
      navigate(fr, req, -1);
      break;
    }
    case kMsgFrameCreated: {
      int64 fid = r.i64(), parent = r.i64();
      CefString name = r.str();
      if (r.failed() || (fid >> kFrameIdShift) != id_ || !frame(parent)) return;
      std::lock_guard<std::mutex> g(lock_);
      if (!frames_.count(fid)) frames_[fid] = new HostFrame(this, fid, name, parent);
      break;
    }
    case kMsgFrameRemoved: {
      int64 fid = r.i64();
      if (fid == main_frame_id_) return;
      CefRefPtr<HostFrame> fr;
      {
        std::lock_guard<std::mutex> g(lock_);
        auto it = frames_.find(fid);
        if (it == frames_.end()) return;
        fr = it->second;
        frames_.erase(it);
      }
      auto nav = navigations_.find(fid);
      if (nav != navigations_.end()) {
        if (nav->second.job) nav->second.job->cancel();
        navigations_.erase(nav);
      }
      awaiting_.erase(fid);
      fr->detach();
      finishLoading();
      break;
    }
    case kMsgHistory: {
      int delta = r.i32();
      if (delta == kHistoryStop)
        StopLoad();
      else if (delta == 0)
        Reload();
      else if (delta < 0)
        GoBack();
      else
        GoForward();
      break;
    }
    case kMsgBeforeUnloadAnswer: {
      bool ask = r.boolean();
      CefString text = r.str();
      if (!r.failed()) onBeforeUnloadAnswer(ask, text);
      break;
    }
    case kMsgCloseRequest:
      CloseBrowser(false);
      break;
    case kMsgFetch: {
      // A page's sub-resource, loaded as its pages are (client handler, scheme
      // factories, file:); the answer goes back to the page's waiting renderer thread.
      int64 fid = r.i64();
      int32_t req = r.i32();
      CefString url = r.str();
      if (r.failed()) return;
      logCall("subresource", std::to_string(id_) + "," + narrow(url));
      CefRefPtr<CefRequest> request = CefRequest::Create();
      request->SetURL(url);
      CefRefPtr<HostBrowser> self(this);
      CefRefPtr<LoadJob> job = new LoadJob(this, frame(fid), request, 0);
      job->setDone([self, req](LoadResult res) {
        auto shared = std::make_shared<LoadResult>(std::move(res));
        postTo(TID_UI, [self, req, shared] {
          Writer w;
          w.u8(kMsgReply);
          w.i32(req);
          w.i32(shared->error);
          w.str(CefString(shared->mime));
          w.i32(shared->status);
          w.bytes(shared->body.data(), shared->body.size());
          self->sendToPage(w.data());
        });
      });
      job->start();
      break;
    }
    case kMsgPageRequest: {
      int64 fid = r.i64();
      int32_t req = r.i32();
      int kind = r.i32();
      CefString a = r.str(), b = r.str(), c = r.str();
      if (r.failed()) return;
      if (!servePageApiRequest(this, frame(fid), req, kind, a, b))
        servePageRequest(this, frame(fid), req, kind, a, b, c);
      break;
    }
    case kMsgContextMenu: {
      int64 fid = r.i64();
      int x = r.i32(), y = r.i32();
      bool editable = r.boolean();
      if (r.failed()) return;
      showContextMenu(this, frame(fid), x, y, editable);
      break;
    }
    case kMsgKeyAfterPage: {
      CefKeyEvent k = readKey(r);
      if (r.failed() || !client_) return;
      k.focus_on_editable_field = focus_editable_;
      CefRefPtr<CefKeyboardHandler> kh = client_->GetKeyboardHandler();
      if (kh) kh->OnKeyEvent(this, k, nullptr);
      break;
    }
    case kMsgConsole: {
      CefString text = r.str(), source = r.str();
      int line = r.i32();
      CefRefPtr<CefDisplayHandler> dh = displayHandler();
      if (dh) dh->OnConsoleMessage(this, text, source, line);
      break;
    }
    case kMsgTitle: {
      CefString title = r.str();
      CefRefPtr<CefDisplayHandler> dh = displayHandler();
      if (dh) dh->OnTitleChange(this, title);
      break;
    }
    case kMsgEditableFocus: {
      bool editable = r.boolean();
      if (!r.failed()) focus_editable_ = editable;
      break;
    }
    case kMsgTooltip: {
      CefString text = r.str();
      logCall("engine:OnTooltip", std::to_string(id_) + "," + text.ToString());
      CefRefPtr<CefDisplayHandler> dh = displayHandler();
      if (dh) dh->OnTooltip(this, text);
      break;
    }
    case kMsgCursor: {
      int type = r.i32();
      if (IsMouseCursorChangeDisabled()) break;
      static const LPCWSTR kCursors[] = {IDC_ARROW, IDC_CROSS, IDC_HAND, IDC_IBEAM, IDC_WAIT, IDC_HELP};
      HCURSOR cur = LoadCursorW(nullptr, type >= 0 && type < 6 ? kCursors[type] : IDC_ARROW);
      CefRefPtr<CefRenderHandler> rh = client_ ? client_->GetRenderHandler() : nullptr;
      if (windowless_ && rh)
        rh->OnCursorChange(this, cur, static_cast<CursorType>(type), CefCursorInfo());
      else if (hwnd_)
        SetCursor(cur);
      break;
    }
    case kMsgProcessMessage: {
      CefString name = r.str();
      CefRefPtr<CefListValue> args = r.list();
      if (r.failed()) return;
      CefRefPtr<CefProcessMessage> msg = makeProcessMessage(name, args);
      if (client_) client_->OnProcessMessageReceived(this, PID_RENDERER, msg);
      break;
    }
  }
}

// The page process has ended but the browser stays. Process, navigations and awaited documents are
// dropped first, so that the client finds a browser at rest when it is told.
void HostBrowser::onProcessTerminated(cef_termination_status_t status) {
  if (closed_) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    process_ = nullptr;
    has_document_ = false;
  }
  // Counts as no objection, so a waiting close goes ahead and may run destroy() right here. The
  // steps below then find empty maps and no client.
  if (unload_asked_) onBeforeUnloadAnswer(false, CefString());  // no page left to ask
  for (auto& n : navigations_)
    if (n.second.job) n.second.job->cancel();
  navigations_.clear();
  awaiting_.clear();
  setLoading(false);
  CefRefPtr<CefRequestHandler> rh = requestHandler();
  // Comes last, so a client that reloads from this handler gets a new process through
  // beginNavigation and its navigation is not cleared away.
  if (rh) rh->OnRenderProcessTerminated(this, status);
}

void HostBrowser::onWindowDestroyed() {
  // Cleared first so that destroy() does not try to destroy the same window again.
  hwnd_ = nullptr;
  if (!closed_) destroy();
}

void HostBrowser::onWindowResized() {
  if (!hwnd_) return;
  RECT rc;
  GetClientRect(hwnd_, &rc);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // The page is told of real changes only, so moves or repeated WM_SIZE messages cause no new
  // layout.
  if (w == view_w_ && h == view_h_) return;
  view_w_ = w;
  view_h_ = h;
  sendResize();
}

void HostBrowser::paintWindow(HDC dc) {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  if (window_bits_.empty()) {
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return;
  }
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = bits_w_;
  bi.bmiHeader.biHeight = -bits_h_;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, bits_w_, bits_h_, 0, 0, 0, bits_h_, window_bits_.data(), &bi, DIB_RGB_COLORS);
}

// An unforced close takes two passes. The first asks the page and returns; if the page may be
// left, onBeforeUnloadDecided sets unload_done_ and calls this again, and that pass goes on to
// DoClose. A forced close skips the question.
void HostBrowser::CloseBrowser(bool force_close) {
  logCall("CefBrowserHost::CloseBrowser", std::to_string(id_) + "," + boolText(force_close));
  CefRefPtr<HostBrowser> self(this);
  runOnUI([self, force_close] {
    if (self->closed_ || self->closing_ || !self->started_) return;
    if (!force_close && !self->unload_done_) {
      self->askBeforeUnload();
      return;
    }
    // Used up by this pass: if the client takes the close over in DoClose, the next attempt asks
    // the page again.
    self->unload_done_ = false;
    CefRefPtr<CefLifeSpanHandler> ls = self->client_ ? self->client_->GetLifeSpanHandler() : nullptr;
    // Set before DoClose so that a CloseBrowser from inside the handler returns at once instead of
    // starting over.
    self->closing_ = true;
    bool handled = ls && ls->DoClose(self.get());
    if (handled && !force_close) {
      self->closing_ = false;  // the client closes it later
      return;
    }
    self->destroy();
  });
}

// The one way a browser ends, on the UI thread. It stops the loads, takes the window down, tells
// the client and the page process, detaches the frames, leaves the registry and lets go of the
// client, in that order.
void HostBrowser::destroy() {
  if (closed_) return;
  // Set first, because the handlers and window calls below can lead back here and must then find
  // the work already claimed.
  closed_ = closing_ = true;
  if (!started_) {
    // Never reported to the client: it hears nothing of it now either.
    std::lock_guard<std::recursive_mutex> g(engine().lock);
    engine().browsers.erase(id_);
    return;
  }
  // Erasing the registry entry below may drop the last other reference while this method is still
  // running.
  CefRefPtr<HostBrowser> keep(this);
  for (auto& n : navigations_)
    if (n.second.job) n.second.job->cancel();
  navigations_.clear();
  awaiting_.clear();
  dismissMenu(id_);  // an open context menu goes with the browser
  cancelPageApiRequests(this);
  if (hwnd_) {
    HWND h = hwnd_;
    hwnd_ = nullptr;
    // With the pointer cleared, the WM_DESTROY sent by DestroyWindow does not come back through
    // onWindowDestroyed.
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    DestroyWindow(h);
  }
  CefRefPtr<CefLifeSpanHandler> ls = client_ ? client_->GetLifeSpanHandler() : nullptr;
  // The client still finds the frames and can reach its handlers here; they are taken away
  // afterwards.
  if (ls) ls->OnBeforeClose(this);
  Writer w;
  w.u8(kMsgBrowserDestroyed);
  w.i32(id_);
  std::shared_ptr<PageProcess> p = process();
  if (p) {
    p->send(w.data());
    p->removeBrowser(id_);
  }
  std::map<int64, CefRefPtr<HostFrame>> frames;
  {
    std::lock_guard<std::mutex> g(lock_);
    // Moved out of the member so that detach() runs without lock_ held.
    frames.swap(frames_);
    process_ = nullptr;
  }
  for (auto& f : frames) f.second->detach();
  {
    std::lock_guard<std::recursive_mutex> g(engine().lock);
    engine().browsers.erase(id_);
  }
  // Declared before the guard and so destroyed after it: the client's last reference, and with it
  // possibly its destructor, goes when lock_ is already free.
  CefRefPtr<CefClient> drop;
  std::lock_guard<std::mutex> g(lock_);
  drop.swap(client_);
}

CefRefPtr<CefClient> HostBrowser::GetClient() {
  std::lock_guard<std::mutex> g(lock_);
  return client_;
}

bool HostBrowser::CanGoBack() {
  std::lock_guard<std::mutex> g(lock_);
  return history_index_ > 0;
}

bool HostBrowser::CanGoForward() {
  std::lock_guard<std::mutex> g(lock_);
  return history_index_ + 1 < static_cast<int>(history_.size());
}

// Requests the previous entry again. history_index_ does not move here but in commit, so a load
// that fails or is refused leaves the position where it was.
void HostBrowser::GoBack() {
  logCall("CefBrowser::GoBack", std::to_string(id_));
  CefRefPtr<HostBrowser> self(this);
  runOnUI([self] {
    CefString url;
    int idx;
    {
      std::lock_guard<std::mutex> g(self->lock_);
      if (self->history_index_ <= 0) return;
      idx = self->history_index_ - 1;
      url = self->history_[idx];
    }
    CefRefPtr<CefRequest> r = CefRequest::Create();
    r->SetURL(url);
    self->navigate(self->frame(self->main_frame_id_), r, idx);
  });
}

void HostBrowser::GoForward() {
  logCall("CefBrowser::GoForward", std::to_string(id_));
  CefRefPtr<HostBrowser> self(this);
  runOnUI([self] {
    CefString url;
    int idx;
    {
      std::lock_guard<std::mutex> g(self->lock_);
      // Already at the newest entry, or the history is empty.
      if (self->history_index_ + 1 >= static_cast<int>(self->history_.size())) return;
      idx = self->history_index_ + 1;
      url = self->history_[idx];
    }
    CefRefPtr<CefRequest> r = CefRequest::Create();
    r->SetURL(url);
    self->navigate(self->frame(self->main_frame_id_), r, idx);
  });
}

bool HostBrowser::IsLoading() {
  std::lock_guard<std::mutex> g(lock_);
  return loading_;
}

void HostBrowser::Reload() {
  logCall("CefBrowser::Reload", std::to_string(id_));
  CefRefPtr<HostBrowser> self(this);
  runOnUI([self] {
    CefString url;
    int idx;
    {
      std::lock_guard<std::mutex> g(self->lock_);
      // Nothing has been committed yet, so there is no address to load again.
      if (self->history_index_ < 0) return;
      idx = self->history_index_;
      url = self->history_[idx];
    }
    CefRefPtr<CefRequest> r = CefRequest::Create();
    r->SetURL(url);
    // Passing the current index makes commit keep the list, so a reload adds no entry and does not
    // cut off the forward ones.
    self->navigate(self->frame(self->main_frame_id_), r, idx);
  });
}

void HostBrowser::ReloadIgnoreCache() {
  logCall("CefBrowser::ReloadIgnoreCache", std::to_string(id_));
  Reload();
}

void HostBrowser::StopLoad() {
  logCall("CefBrowser::StopLoad", std::to_string(id_));
  CefRefPtr<HostBrowser> self(this);
  runOnUI([self] {
    std::map<int64, Navigation> navs;
    navs.swap(self->navigations_);
    for (auto& n : navs) {
      if (n.second.job) n.second.job->cancel();
      CefRefPtr<CefLoadHandler> lh = self->loadHandler();
      if (lh)
        lh->OnLoadError(self.get(), n.second.frame.get(), ERR_ABORTED, errorText(ERR_ABORTED),
                        n.second.request->GetURL());
    }
    Writer w;
    w.u8(kMsgStopLoad);
    w.i32(self->id_);
    self->sendToPage(w.data());
    self->awaiting_.clear();
    self->finishLoading();
  });
}

bool HostBrowser::IsSame(CefRefPtr<CefBrowser> that) { return that && that->GetIdentifier() == id_; }

bool HostBrowser::HasDocument() {
  std::lock_guard<std::mutex> g(lock_);
  return has_document_;
}

CefRefPtr<CefFrame> HostBrowser::GetMainFrame() {
  std::lock_guard<std::mutex> g(lock_);
  auto it = frames_.find(main_frame_id_);
  return it == frames_.end() ? nullptr : it->second.get();
}

CefRefPtr<CefFrame> HostBrowser::GetFocusedFrame() { return GetMainFrame(); }

CefRefPtr<CefFrame> HostBrowser::GetFrame(int64 identifier) {
  std::lock_guard<std::mutex> g(lock_);
  auto it = frames_.find(identifier);
  return it == frames_.end() ? nullptr : it->second.get();
}

// Searches in the order of the ids, so among frames with the same name the lowest id is found.
CefRefPtr<CefFrame> HostBrowser::GetFrame(const CefString& name) {
  std::lock_guard<std::mutex> g(lock_);
  for (auto& f : frames_)
    if (f.second->GetName() == name) return f.second.get();
  return nullptr;
}

size_t HostBrowser::GetFrameCount() {
  std::lock_guard<std::mutex> g(lock_);
  return frames_.size();
}

// Appends to the caller's vector without clearing it; GetFrameNames does the same, in the same
// order.
void HostBrowser::GetFrameIdentifiers(std::vector<int64>& ids) {
  std::lock_guard<std::mutex> g(lock_);
  for (auto& f : frames_) ids.push_back(f.first);
}

void HostBrowser::GetFrameNames(std::vector<CefString>& names) {
  std::lock_guard<std::mutex> g(lock_);
  for (auto& f : frames_) names.push_back(f.second->GetName());
}

bool HostBrowser::SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) {
  if (!message) return false;
  logCall("CefBrowser::SendProcessMessage",
          std::to_string(id_) + "," + std::to_string(target) + "," + narrow(message->GetName()));
  if (target != PID_RENDERER || closed_) return false;
  std::shared_ptr<PageProcess> p = process();
  if (!p) return false;
  Writer w;
  w.u8(kMsgProcessMessage);
  w.i32(id_);
  w.str(message->GetName());
  w.list(message->GetArgumentList());
  p->send(w.data());
  return true;
}

bool HostBrowser::QueryElementAttribute(int, int, int, int, double, const CefString& name, CefString& value) {
  // Host side has no document; the page side answers.
  value.clear();
  return false;
}

// Keeps each path at most once. Registering a known path again or disabling an unknown one changes
// nothing and still gives true; just an empty path gives false.
bool HostBrowser::RegisterPlugin(const CefString& path, bool enable) {
  logCall("CefBrowser::RegisterPlugin", narrow(path) + "," + boolText(enable));
  if (path.empty()) return false;
  std::lock_guard<std::mutex> g(lock_);
  for (auto it = plugins_.begin(); it != plugins_.end(); ++it)
    if (*it == path) {
      if (!enable) plugins_.erase(it);
      return true;
    }
  if (enable) plugins_.push_back(path);
  return true;
}

bool HostBrowser::SendProcessMessageRequest(CefProcessId, int, CefRefPtr<CefProcessMessage>) {
  logCall("CefBrowser::SendProcessMessageRequest", std::to_string(id_));
  return false;
}

namespace {

// Answers a page's before-unload question once; let go unanswered: stay.
class UnloadCallback : public CefJSDialogCallback {
 public:
  explicit UnloadCallback(CefRefPtr<HostBrowser> b) : b_(b) {}
  ~UnloadCallback() override {
    // Answered already, so letting go of the callback must not decide a second time.
    if (done_) return;
    CefRefPtr<HostBrowser> b = b_;  // let go on any thread; decided on the UI thread
    postTo(TID_UI, [b] { b->onBeforeUnloadDecided(false); });
  }
  void Continue(bool leave, const CefString&) override {
    // exchange lets the first answer win even if two threads call at once; it also silences the
    // destructor.
    if (done_.exchange(true)) return;
    CefRefPtr<HostBrowser> b = b_;
    postTo(TID_UI, [b, leave] { b->onBeforeUnloadDecided(leave); });
  }

 private:
  CefRefPtr<HostBrowser> b_;
  std::atomic<bool> done_{false};
  IMPLEMENT_REFCOUNTING(UnloadCallback);
};

// How long a close waits for the page's before-unload answer.
const int64 kBeforeUnloadWaitMs = 3000;

}  // namespace

void HostBrowser::askBeforeUnload() {
  if (unload_asked_) return;
  unload_asked_ = true;
  uint64_t seq = ++unload_seq_;
  Writer w;
  w.u8(kMsgBeforeUnload);
  w.i32(id_);
  sendToPage(w.data());
  // A page that does not answer (busy, or its process gone) does not keep the browser open.
  CefRefPtr<HostBrowser> self(this);
  postTo(
      TID_UI,
      [self, seq] {
        if (!self->unload_asked_ || self->unload_seq_ != seq) return;
        logCall("before-unload unanswered", std::to_string(self->id_));
        self->onBeforeUnloadAnswer(false, CefString());
      },
      kBeforeUnloadWaitMs);
}

void HostBrowser::onBeforeUnloadAnswer(bool ask, const CefString& text) {
  if (!unload_asked_) return;
  // From here the timer has no effect, so a dialog may stay open as long as the user needs.
  unload_asked_ = false;
  if (!ask) {
    onBeforeUnloadDecided(true);
    return;
  }
  CefRefPtr<CefJSDialogHandler> h = client_ ? client_->GetJSDialogHandler() : nullptr;
  CefRefPtr<UnloadCallback> cb = new UnloadCallback(this);
  // True means that the client answers through the callback, now or later. If it drops the
  // callback unanswered, the destructor decides to stay.
  if (h && h->OnBeforeUnloadDialog(this, text, false, cb.get())) return;
  // The engine's own dialog never blocks: the page is left.
  logCall("before-unload dialog default", narrow(text));
  cb->Continue(true, CefString());
}

void HostBrowser::onBeforeUnloadDecided(bool leave) {
  if (closed_) return;
  if (!leave) {
    logCall("close cancelled by before-unload", std::to_string(id_));
    return;
  }
  // Lets the second pass of CloseBrowser skip the question.
  unload_done_ = true;
  CloseBrowser(false);
}

void HostBrowser::SetFocus(bool focus) {
  logCall("CefBrowserHost::SetFocus", std::to_string(id_) + "," + boolText(focus));
  CefRefPtr<HostBrowser> self(this);
  runOnUI([self, focus] {
    // Moves the real keyboard focus for browsers with a window; a windowless one has just the
    // message below.
    if (self->hwnd_ && focus) ::SetFocus(self->hwnd_);
    Writer w;
    w.u8(kMsgFocus);
    w.i32(self->id_);
    w.boolean(focus);
    self->sendToPage(w.data());
  });
}

void HostBrowser::SetWindowVisibility(bool visible) {
  logCall("CefBrowserHost::SetWindowVisibility", std::to_string(id_) + "," + boolText(visible));
}

CefWindowHandle HostBrowser::GetWindowHandle() { return windowless_ ? info_.parent_window : info_.window; }

double HostBrowser::GetZoomLevel() {
  std::lock_guard<std::mutex> g(lock_);
  return zoom_;
}

void HostBrowser::SetZoomLevel(double z) {
  logCall("CefBrowserHost::SetZoomLevel", std::to_string(z));
  std::lock_guard<std::mutex> g(lock_);
  zoom_ = z;
}

void HostBrowser::RunFileDialog(FileDialogMode mode, const CefString& title, const CefString& name,
                                const std::vector<CefString>& types, CefRefPtr<CefRunFileDialogCallback> callback) {
  logCall("CefBrowserHost::RunFileDialog", narrow(title));
  CefRefPtr<HostBrowser> self(this);
  runOnUI([self, mode, title, name, types, callback] {
    class Cb : public CefFileDialogCallback {
     public:
      Cb(CefRefPtr<CefBrowserHost> h, CefRefPtr<CefRunFileDialogCallback> c) : h_(h), c_(c) {}
      void Continue(const std::vector<CefString>& paths) override { done(paths); }
      void Cancel() override { done({}); }

     private:
      void done(const std::vector<CefString>& paths) {
        if (c_) c_->OnFileDialogDismissed(h_, paths);
        c_ = nullptr;
      }
      CefRefPtr<CefBrowserHost> h_;
      CefRefPtr<CefRunFileDialogCallback> c_;
      IMPLEMENT_REFCOUNTING(Cb);
    };
    CefRefPtr<Cb> cb = new Cb(self.get(), callback);
    CefRefPtr<CefDialogHandler> dh = self->client_ ? self->client_->GetDialogHandler() : nullptr;
    if (!dh || !dh->OnFileDialog(self.get(), mode, title, name, types, cb.get())) {
      // The engine's own dialog never blocks: cancelled at once.
      logCall("file dialog default", "cancelled");
      cb->Cancel();
    }
  });
}

void HostBrowser::StartDownload(const CefString& url) {
  logCall("CefBrowserHost::StartDownload", narrow(url));
  CefRefPtr<HostBrowser> self(this);
  runOnUI([self, url] {
    CefRefPtr<HostFrame> main = self->frame(self->main_frame_id_);
    if (self->closed_ || !main) return;
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetURL(url);
    // Whatever the response is, it is saved, not shown.
    CefRefPtr<LoadJob> job = new LoadJob(self, main, request, 0);
    job->setDone([self](LoadResult r) {
      auto shared = std::make_shared<LoadResult>(std::move(r));
      postTo(TID_UI, [self, shared] {
        if (shared->error)
          logCall("download failed", narrow(shared->url) + "," + std::to_string(shared->error));
        else if (!self->closed_)
          startDownload(self, *shared);
      });
    });
    job->start();
  });
}

void HostBrowser::SetMouseCursorChangeDisabled(bool disabled) {
  logCall("CefBrowserHost::SetMouseCursorChangeDisabled", std::to_string(id_) + "," + boolText(disabled));
  std::lock_guard<std::mutex> g(lock_);
  cursor_change_disabled_ = disabled;
}

bool HostBrowser::IsMouseCursorChangeDisabled() {
  std::lock_guard<std::mutex> g(lock_);
  return cursor_change_disabled_;
}

void HostBrowser::WasResized() {
  logCall("CefBrowserHost::WasResized", std::to_string(id_));
  CefRefPtr<HostBrowser> self(this);
  runOnUI([self] {
    if (!self->windowless_ || self->closed_) return;
    // Reads the size from the client again. Frames of the old size still on their way are then
    // dropped in the kMsgPaint case.
    self->queryViewSize(self->view_w_, self->view_h_);
    self->sendResize();
  });
}

void HostBrowser::WasHidden(bool hidden) {
  logCall("CefBrowserHost::WasHidden", std::to_string(id_) + "," + boolText(hidden));
}

void HostBrowser::NotifyScreenInfoChanged() { logCall("CefBrowserHost::NotifyScreenInfoChanged", std::to_string(id_)); }

void HostBrowser::Invalidate(PaintElementType type) {
  logCall("CefBrowserHost::Invalidate", std::to_string(id_) + "," + std::to_string(type));
  // Just the main view can be redrawn on request; other element types are ignored.
  if (type != PET_VIEW) return;
  Writer w;
  w.u8(kMsgInvalidate);
  w.i32(id_);
  sendToPage(w.data());
}

void HostBrowser::SendKeyEvent(const CefKeyEvent& e) {
  logCall("CefBrowserHost::SendKeyEvent", std::to_string(id_) + "," + std::to_string(e.type) + "," +
                                              std::to_string(e.windows_key_code) + "," + std::to_string(e.modifiers) +
                                              "," + std::to_string(e.native_key_code) + "," +
                                              std::to_string(e.is_system_key));
  CefRefPtr<HostBrowser> self(this);
  CefKeyEvent ev = e;
  runOnUI([self, ev]() mutable {
    ev.focus_on_editable_field = self->focus_editable_;  // the engine knows, not the caller
    CefRefPtr<CefKeyboardHandler> kh = self->client_ ? self->client_->GetKeyboardHandler() : nullptr;
    bool shortcut = false;
    if (kh && kh->OnPreKeyEvent(self.get(), ev, nullptr, &shortcut)) return;
    Writer w;
    w.u8(kMsgKey);
    w.i32(self->id_);
    writeKey(w, ev);
    self->sendToPage(w.data());
  });
}

void HostBrowser::SendMouseClickEvent(const CefMouseEvent& e, MouseButtonType type, bool up, int count) {
  logCall("CefBrowserHost::SendMouseClickEvent",
          std::to_string(id_) + "," + std::to_string(e.x) + "," + std::to_string(e.y) + "," + std::to_string(type) +
              "," + boolText(up) + "," + std::to_string(count) + "," + std::to_string(e.modifiers));
  Writer w;
  w.u8(kMsgMouseClick);
  w.i32(id_);
  w.i32(e.x);
  w.i32(e.y);
  w.u32(e.modifiers);
  w.i32(type);
  w.boolean(up);
  w.i32(count);
  sendToPage(w.data());
}

void HostBrowser::SendMouseMoveEvent(const CefMouseEvent& e, bool leave) {
  logCall("CefBrowserHost::SendMouseMoveEvent", std::to_string(id_) + "," + std::to_string(e.x) + "," +
                                                    std::to_string(e.y) + "," + boolText(leave) + "," +
                                                    std::to_string(e.modifiers));
  Writer w;
  w.u8(kMsgMouseMove);
  w.i32(id_);
  w.i32(e.x);
  w.i32(e.y);
  w.u32(e.modifiers);
  w.boolean(leave);
  sendToPage(w.data());
}

void HostBrowser::SendMouseWheelEvent(const CefMouseEvent& e, int dx, int dy) {
  logCall("CefBrowserHost::SendMouseWheelEvent", std::to_string(id_) + "," + std::to_string(e.x) + "," +
                                                     std::to_string(e.y) + "," + std::to_string(dx) + "," +
                                                     std::to_string(dy) + "," + std::to_string(e.modifiers));
  Writer w;
  w.u8(kMsgMouseWheel);
  w.i32(id_);
  w.i32(e.x);
  w.i32(e.y);
  w.u32(e.modifiers);
  w.i32(dx);
  w.i32(dy);
  sendToPage(w.data());
}

// Tells the page about the focus but, unlike SetFocus, leaves the window's keyboard focus alone.
void HostBrowser::SendFocusEvent(bool setFocus) {
  logCall("CefBrowserHost::SendFocusEvent", std::to_string(id_) + "," + boolText(setFocus));
  Writer w;
  w.u8(kMsgFocus);
  w.i32(id_);
  w.boolean(setFocus);
  sendToPage(w.data());
}

void HostBrowser::SendCaptureLostEvent() {
  logCall("CefBrowserHost::SendCaptureLostEvent", std::to_string(id_));
  Writer w;
  w.u8(kMsgCaptureLost);
  w.i32(id_);
  sendToPage(w.data());
}

bool HostBrowser::IsAudioMuted() {
  std::lock_guard<std::mutex> g(lock_);
  return muted_;
}

void HostBrowser::SetAudioMuted(bool mute) {
  logCall("CefBrowserHost::SetAudioMuted", std::to_string(id_) + "," + boolText(mute));
  std::lock_guard<std::mutex> g(lock_);
  muted_ = mute;
}

void HostBrowser::ClearBrowserData(int what) {
  logCall("CefBrowserHost::ClearBrowserData", std::to_string(id_) + "," + std::to_string(what));
  if (what & BROWSER_DATA_HISTORY) {
    std::lock_guard<std::mutex> g(lock_);
    if (history_index_ >= 0) {
      // Clearing keeps the page being shown: A, B, C with the position on B becomes just B at
      // index 0. The entry is copied first, as assign replaces the list it lives in.
      CefString cur = history_[history_index_];
      history_.assign(1, cur);
      history_index_ = 0;
    }
  }
  if (what & BROWSER_DATA_COOKIES) {
    // The context's handler is asked on the IO thread.
    CefRefPtr<CefRequestContext> ctx = context_;
    postTo(TID_IO, [ctx] {
      CefRefPtr<CefCookieManager> m;
      CefRefPtr<CefRequestContextHandler> h = ctx ? ctx->GetHandler() : nullptr;
      if (h) m = h->GetCookieManager();
      // The context's own manager comes first; the global one serves when there is no context, no
      // handler or no manager from it.
      if (!m) m = CefCookieManager::GetGlobalManager();
      if (m) m->DeleteCookies(CefString(), CefString());
    });
  }
}

void HostBrowser::pluginCrashed(const CefString& path) {
  logCall("plugin crashed", std::to_string(id_) + "," + narrow(path));
  CefRefPtr<HostBrowser> self(this);
  // The report may come from any thread, while the client is told on the UI thread and not after
  // the close.
  runOnUI([self, path] {
    CefRefPtr<CefRequestHandler> rh = self->requestHandler();
    if (rh && !self->closed_) rh->OnPluginCrashed(self.get(), path);
  });
}

int HostBrowser::GetHostValue() {
  // Unique among this host's browsers and stable for the browser's life.
  return static_cast<int>((GetCurrentProcessId() & 0xFFFF) << 16) ^ id_;
}

}  // namespace yrq
