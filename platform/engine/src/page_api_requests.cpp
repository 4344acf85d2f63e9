#include "page_api_requests.h"

#include <atomic>
#include <map>
#include <mutex>

#include "internal.h"
#include "page_apis.h"
#include "yrq_dialog_handler.h"
#include "yrq_geolocation_handler.h"
#include "yrq_request_handler.h"

namespace yrq {
namespace {

// Numbers requests for the client, across all browsers. This id is separate from the page's
// request id, which is used for the reply.
std::atomic<int> g_next_geolocation{1};

// Geolocation requests the client has not answered yet: browser id -> request id -> URL.
std::mutex g_geo_lock;
std::map<int, std::map<int, CefString>> g_geo_pending;

// Finding no entry is normal: cancelPageApiRequests may have taken the browser's list already, or
// the client may answer twice. Dropping an emptied inner map keeps browsers without open requests
// out of the outer one.
void geolocationDone(int browser, int request) {
  std::lock_guard<std::mutex> g(g_geo_lock);
  auto it = g_geo_pending.find(browser);
  if (it == g_geo_pending.end()) return;
  it->second.erase(request);
  if (it->second.empty()) g_geo_pending.erase(it);
}

// Answers the page once, from the UI thread; an answer let go of unsent denies.
class ApiAnswer {
 public:
  // Keeps the pointer `what` without copying the text, so callers pass string literals.
  ApiAnswer(CefRefPtr<HostBrowser> b, int32_t request, const char* what) : b_(b), request_(request), what_(what) {}
  // Runs when the last reference to the owning callback goes, so a client that forgets its
  // callback still leaves the page with an answer.
  ~ApiAnswer() {
    if (!done_) {
      logCall(std::string(what_) + " dropped", std::to_string(b_->GetIdentifier()));
      send(false, CefString());
    }
  }
  void send(bool ok, const CefString& text) {
    // exchange returns the earlier value, so the first answer wins even if two threads race; a
    // Cancel after Continue(true) sends nothing.
    if (!done_.exchange(true)) b_->replyToPage(request_, ok, text);
  }

 private:
  CefRefPtr<HostBrowser> b_;
  int32_t request_;
  const char* what_;
  std::atomic<bool> done_{false};
};

class QuotaCallback : public CefQuotaCallback {
 public:
  QuotaCallback(CefRefPtr<HostBrowser> b, int32_t request, const CefString& size)
      : answer_(b, request, "quota request"), size_(size) {}
  void Continue(bool allow) override {
    logCall("CefQuotaCallback::Continue", allow ? "1" : "0");
    // The grant is all or nothing: the size asked goes back as text, or "0".
    answer_.send(allow, allow ? size_ : CefString("0"));
  }
  void Cancel() override {
    logCall("CefQuotaCallback::Cancel");
    answer_.send(false, CefString("0"));
  }

 private:
  ApiAnswer answer_;
  CefString size_;
  IMPLEMENT_REFCOUNTING(QuotaCallback);
};

class GeolocationCallback : public CefGeolocationCallback {
 public:
  GeolocationCallback(CefRefPtr<HostBrowser> b, int32_t request, int id)
      : answer_(b, request, "geolocation request"), browser_(b->GetIdentifier()), id_(id) {}
  void Continue(bool allow) override {
    logCall("CefGeolocationCallback::Continue", allow ? "1" : "0");
    // Taken off the pending list first, so a later close does not report an answered request as
    // cancelled.
    geolocationDone(browser_, id_);
    answer_.send(allow, CefString());
  }

 private:
  ApiAnswer answer_;
  const int browser_, id_;
  IMPLEMENT_REFCOUNTING(GeolocationCallback);
};

class FileChooserCallback : public CefFileDialogCallback {
 public:
  FileChooserCallback(CefRefPtr<HostBrowser> b, int32_t request) : answer_(b, request, "file chooser") {}
  void Continue(const std::vector<CefString>& paths) override {
    std::wstring text;
    // Joins the paths with line breaks and none at the ends: "a.txt" and "b.txt" become
    // "a.txt\nb.txt". An empty list is sent as a refusal.
    for (auto& p : paths) text += (text.empty() ? L"" : L"\n") + p.ToWString();
    answer_.send(!paths.empty(), text);
  }
  void Cancel() override { answer_.send(false, CefString()); }

 private:
  ApiAnswer answer_;
  IMPLEMENT_REFCOUNTING(FileChooserCallback);
};

}  // namespace

void cancelPageApiRequests(CefRefPtr<HostBrowser> b) {
  std::map<int, CefString> open;
  {
    std::lock_guard<std::mutex> g(g_geo_lock);
    auto it = g_geo_pending.find(b->GetIdentifier());
    if (it == g_geo_pending.end()) return;
    // The list is moved out so that the client is called without the lock. A client that answers
    // from inside the cancel call reaches geolocationDone, which takes this non-recursive mutex
    // again.
    open.swap(it->second);
    g_geo_pending.erase(it);
  }
  CefRefPtr<CefClient> client = b->GetClient();
  CefRefPtr<CefGeolocationHandler> h = client ? client->GetGeolocationHandler() : nullptr;
  for (auto& r : open)
    if (h) h->OnCancelGeolocationPermission(b.get(), r.second, r.first);
}

bool servePageApiRequest(CefRefPtr<HostBrowser> b, CefRefPtr<HostFrame>, int32_t request, int kind, const CefString& a,
                         const CefString& bText) {
  if (kind == kPageQuota) {
    logCall("quota request", narrow(a) + "," + narrow(bText));
    postTo(TID_IO, [b, request, a, bText] {
      CefRefPtr<CefClient> client = b->GetClient();
      CefRefPtr<CefRequestHandler> h = client ? client->GetRequestHandler() : nullptr;
      CefRefPtr<QuotaCallback> cb = new QuotaCallback(b, request, bText);
      int64 size = _wtoi64(bText.ToWString().c_str());
      if (h && !b->closed() && h->OnQuotaRequest(b.get(), a, size, cb.get())) return;
      logCall("quota request default", "denied");
      cb->Cancel();
    });
    return true;
  }
  if (kind == kPageGeolocation) {
    logCall("geolocation request", narrow(a));
    CefRefPtr<CefClient> client = b->GetClient();
    CefRefPtr<CefGeolocationHandler> h = client ? client->GetGeolocationHandler() : nullptr;
    int id = g_next_geolocation++;
    {
      std::lock_guard<std::mutex> g(g_geo_lock);
      g_geo_pending[b->GetIdentifier()][id] = a;
    }
    CefRefPtr<GeolocationCallback> cb = new GeolocationCallback(b, request, id);
    if (h && h->OnRequestGeolocationPermission(b.get(), a, id, cb.get())) return true;
    logCall("geolocation request default", "denied");
    cb->Continue(false);
    return true;
  }
  if (kind == kPageFileChooser) {
    logCall("file chooser", narrow(a) + "," + narrow(bText));
    std::vector<CefString> types;
    std::wstring list = a.ToWString();
    for (size_t at = 0; at <= list.size();) {
      size_t comma = list.find(L',', at);
      if (comma == std::wstring::npos) comma = list.size();
      std::wstring t = list.substr(at, comma - at);
      if (!t.empty()) types.push_back(t);
      at = comma + 1;
    }
    CefRefPtr<CefClient> client = b->GetClient();
    CefRefPtr<CefDialogHandler> h = client ? client->GetDialogHandler() : nullptr;
    CefRefPtr<FileChooserCallback> cb = new FileChooserCallback(b, request);
    FileDialogMode mode = bText == "1" ? FILE_DIALOG_OPEN_MULTIPLE : FILE_DIALOG_OPEN;
    if (h && h->OnFileDialog(b.get(), mode, CefString(), CefString(), types, cb.get())) return true;
    logCall("file dialog default", "cancelled");
    cb->Cancel();
    return true;
  }
  return false;
}

}  // namespace yrq
