// Driving resource handlers as the engine does: ProcessRequest, then on Continue
// GetResponseHeaders, then ReadResponse until it answers false or the announced
// length is served; a read that gives no bytes waits for Continue.
#include "loader.h"

#include <windows.h>

#include <shellapi.h>

#include "engine.h"
#include "scheme_registry.h"
#include "url.h"

namespace yrq {

namespace {

// Takes one request from start() to a result or a redirect. run() asks the client first, then
// picks a source: the client's handler, a scheme factory, a file or an about: page, and otherwise
// fails the load. A handler sets the pace through its callback, whose calls are posted to the IO
// thread and move state_ between waiting and reading. Success and failure both pass through
// finish(), which calls done_ or posts the result to the browser on the UI thread, and drops it
// once the job is cancelled.
const int kReadChunk = 32 * 1024;
const char kCrashUrl[] = "about:crash";

// Posts instead of calling the job directly, so a handler may use it from another thread or from
// inside ProcessRequest and ReadResponse: state_ stays on the IO thread and changes only after the
// handler's call has returned.
class JobCallback : public CefCallback {
 public:
  explicit JobCallback(CefRefPtr<LoadJob> job) : job_(job) {}
  void Continue() override {
    CefRefPtr<LoadJob> job = job_;
    postTo(TID_IO, [job] { job->onContinue(); });
  }
  void Cancel() override {
    CefRefPtr<LoadJob> job = job_;
    postTo(TID_IO, [job] { job->onCallbackCancel(); });
  }

 private:
  CefRefPtr<LoadJob> job_;
  IMPLEMENT_REFCOUNTING(JobCallback);
};

bool isNetworkScheme(const std::string& s) {
  return s == "http" || s == "https" || s == "ftp" || s == "ws" || s == "wss";
}

}  // namespace

const char* errorText(int code) {
  switch (code) {
    case ERR_FAILED:
      return "net::ERR_FAILED";
    case ERR_ABORTED:
      return "net::ERR_ABORTED";
    case ERR_FILE_NOT_FOUND:
      return "net::ERR_FILE_NOT_FOUND";
    case ERR_ACCESS_DENIED:
      return "net::ERR_ACCESS_DENIED";
    case ERR_NAME_NOT_RESOLVED:
      return "net::ERR_NAME_NOT_RESOLVED";
    case ERR_INVALID_URL:
      return "net::ERR_INVALID_URL";
    case ERR_UNKNOWN_URL_SCHEME:
      return "net::ERR_UNKNOWN_URL_SCHEME";
    case ERR_TOO_MANY_REDIRECTS:
      return "net::ERR_TOO_MANY_REDIRECTS";
    case ERR_EMPTY_RESPONSE:
      return "net::ERR_EMPTY_RESPONSE";
    default:
      return "net::ERR_FAILED";
  }
}

LoadJob::LoadJob(CefRefPtr<HostBrowser> browser, CefRefPtr<HostFrame> frame, CefRefPtr<CefRequest> request,
                 uint64_t seq)
    : browser_(browser), frame_(frame), request_(request), seq_(seq) {}

void LoadJob::start() {
  CefRefPtr<LoadJob> self(this);
  if (!postTo(TID_IO, [self] { self->run(); })) {
    // Engine going down: nothing will report this load.
    cancelled_ = true;
  }
}

void LoadJob::cancel() {
  if (cancelled_.exchange(true)) return;
  CefRefPtr<LoadJob> self(this);
  // The handler belongs to the IO thread, so its Cancel is posted there; cancelled_ already
  // silences the job in the meantime.
  postTo(TID_IO, [self] {
    if (self->handler_ && self->state_ != kDone) self->handler_->Cancel();
    self->state_ = kDone;
    self->releaseHandler();
  });
}

void LoadJob::releaseHandler() {
  handler_ = nullptr;
  // The job and its JobCallback hold references to each other. Without this reset neither would be
  // freed.
  callback_ = nullptr;
}

void LoadJob::run() {
  if (cancelled_) return;
  CefString url = request_->GetURL();
  CefRefPtr<CefClient> client = browser_->GetClient();
  CefRefPtr<CefRequestHandler> rh = client ? client->GetRequestHandler() : nullptr;
  if (rh && rh->OnBeforeResourceLoad(browser_.get(), frame_.get(), request_)) {
    fail(ERR_ABORTED);
    return;
  }
  // Read again because the client was just given the request and may have changed its address.
  url = request_->GetURL();
  if (rh) handler_ = rh->GetResourceHandler(browser_.get(), frame_.get(), request_);
  std::string scheme = schemeOf(url);
  // The client's own handler wins; a registered factory is asked only when there is none.
  if (!handler_ && !scheme.empty()) {
    CefRefPtr<CefSchemeHandlerFactory> factory = findSchemeFactory(scheme, hostOf(url));
    if (factory) handler_ = factory->Create(browser_.get(), frame_.get(), scheme, request_);
  }
  if (handler_) {
    callback_ = new JobCallback(this);
    state_ = kWaitHeaders;
    // A refusal ends the job at once. With the handler released and state_ at kDone, a late
    // Continue or Cancel does nothing.
    if (!handler_->ProcessRequest(request_, callback_)) {
      state_ = kDone;
      releaseHandler();
      fail(ERR_ABORTED);
    }
    return;
  }
  if (scheme == "file") {
    CefRefPtr<LoadJob> self(this);
    // Disk reads go to the FILE thread so that they do not hold up other loads on this one.
    if (!postTo(TID_FILE, [self] { self->loadFile(); })) fail(ERR_ABORTED);
    return;
  }
  if (scheme == "about") {
    std::string u = lower(narrow(url));
    // Both addresses load as an empty HTML page, in upper or lower case; other about: addresses
    // are invalid.
    if (u == "about:blank" || u == kCrashUrl) {
      LoadResult r;
      r.url = url;
      r.mime = "text/html";
      r.status = 200;
      finish(std::move(r));
    } else {
      fail(ERR_INVALID_URL);
    }
    return;
  }
  if (scheme.empty()) {
    fail(ERR_INVALID_URL);
    return;
  }
  // Reached only when no handler or factory took the request: nothing here fetches from the
  // network.
  if (isNetworkScheme(scheme)) {
    fail(ERR_NAME_NOT_RESOLVED);
    return;
  }
  // Nobody serves this scheme: offer it to the system through the client.
  CefRefPtr<HostBrowser> browser = browser_;
  CefRefPtr<LoadJob> self(this);
  postTo(TID_UI, [browser, url, self] {
    CefRefPtr<CefClient> c = browser->GetClient();
    CefRefPtr<CefRequestHandler> h = c ? c->GetRequestHandler() : nullptr;
    // Stays false without a request handler or once the browser is closed, so nothing is started
    // unless the client says so.
    bool allow = false;
    if (h && !browser->closed()) h->OnProtocolExecution(browser.get(), url, allow);
    if (allow) {
      logCall("protocol handed to the system", narrow(url));
      ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    // The load fails even when the system took the address, since there is no content to show for
    // it.
    postTo(TID_IO, [self] { self->fail(ERR_UNKNOWN_URL_SCHEME); });
  });
}

void LoadJob::loadFile() {
  if (cancelled_) return;
  CefString url = request_->GetURL();
  std::wstring path = fileUrlToPath(url);
  HANDLE f = path.empty() ? INVALID_HANDLE_VALUE
                          : CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    fail(e == ERROR_ACCESS_DENIED ? ERR_ACCESS_DENIED : ERR_FILE_NOT_FOUND);
    return;
  }
  LoadResult r;
  r.url = url;
  r.mime = mimeForPath(path);
  r.status = 200;
  uint8_t buf[kReadChunk];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof(buf), &got, nullptr) && got > 0) r.body.insert(r.body.end(), buf, buf + got);
  CloseHandle(f);
  finish(std::move(r));
}

void LoadJob::onContinue() {
  if (cancelled_ || !handler_) return;
  // Continue has an effect only in the two waiting states; a repeated one that arrives in another
  // state is ignored.
  if (state_ == kWaitHeaders) {
    response_ = CefResponse::Create();
    // Below zero means the length is unknown, and reading then goes on until the handler answers
    // false.
    length_ = -1;
    CefString redirect;
    handler_->GetResponseHeaders(response_, length_, redirect);
    if (!redirect.empty()) {
      state_ = kDone;
      releaseHandler();
      CefString old = request_->GetURL();
      CefString next = redirect;
      CefRefPtr<CefClient> client = browser_->GetClient();
      CefRefPtr<CefRequestHandler> rh = client ? client->GetRequestHandler() : nullptr;
      // The client sees the old address and may replace the next one before the new request is
      // built.
      if (rh) rh->OnResourceRedirect(browser_.get(), frame_.get(), old, next);
      CefRefPtr<CefRequest> req = CefRequest::Create();
      req->SetURL(next);
      CefRefPtr<HostBrowser> b = browser_;
      CefRefPtr<HostFrame> fr = frame_;
      uint64_t seq = seq_;
      postTo(TID_UI, [b, fr, seq, req] { b->onRedirect(seq, fr, req); });
      return;
    }
    state_ = kReading;
    readLoop();
  } else if (state_ == kWaitData) {
    state_ = kReading;
    readLoop();
  }
}

void LoadJob::onCallbackCancel() {
  if (cancelled_ || state_ == kDone) return;
  state_ = kDone;
  if (handler_) handler_->Cancel();
  releaseHandler();
  fail(ERR_ABORTED);
}

void LoadJob::readLoop() {
  std::vector<uint8_t> buf(kReadChunk);
  while (state_ == kReading && !cancelled_) {
    if (length_ >= 0 && static_cast<int64>(body_.size()) >= length_) break;
    int want = kReadChunk;
    // Never asks for more than is left: of an announced 40000 bytes the first read wants 32768
    // and, if that is filled, the second 7232. An announced 0 reads nothing.
    if (length_ >= 0) want = static_cast<int>(std::min<int64>(want, length_ - static_cast<int64>(body_.size())));
    int got = 0;
    bool more = handler_->ReadResponse(buf.data(), want, got, callback_);
    if (!more) break;
    if (got > 0) {
      // Limited to the size asked for, in case the handler reports more than the buffer was
      // offered for.
      body_.insert(body_.end(), buf.data(), buf.data() + std::min(got, want));
    } else {
      // A Continue given inside ReadResponse is already posted but cannot run before this returns,
      // so it finds kWaitData and is not lost.
      state_ = kWaitData;  // the handler calls Continue when data is there
      return;
    }
  }
  if (cancelled_) return;
  state_ = kDone;
  LoadResult r;
  r.url = request_->GetURL();
  // A handler that set no status counts as 200, and one that set no type as HTML.
  r.status = response_->GetStatus() ? response_->GetStatus() : 200;
  r.mime = lower(narrow(response_->GetMimeType()));
  if (r.mime.empty()) r.mime = "text/html";
  r.body.swap(body_);
  releaseHandler();
  finish(std::move(r));
}

void LoadJob::finish(LoadResult result) {
  if (cancelled_) return;
  if (done_) {
    done_(std::move(result));
    return;
  }
  CefRefPtr<HostBrowser> b = browser_;
  CefRefPtr<HostFrame> f = frame_;
  uint64_t seq = seq_;
  // Shared so that the closure can be copied without copying the body.
  auto shared = std::make_shared<LoadResult>(std::move(result));
  postTo(TID_UI, [b, f, seq, shared] { b->onLoadDone(seq, f, std::move(*shared)); });
}

void LoadJob::fail(int error) {
  LoadResult r;
  r.error = error;
  r.url = request_->GetURL();
  finish(std::move(r));
}

}  // namespace yrq
