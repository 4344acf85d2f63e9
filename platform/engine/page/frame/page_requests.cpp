#include "page_requests.h"

#include "cookie_store.h"
#include "engine.h"
#include "internal.h"
#include "messages.h"
#include "wire.h"
#include "yrq_cookie.h"
#include "yrq_jsdialog_handler.h"
#include "yrq_life_span_handler.h"

namespace yrq {
namespace {

void answer(CefRefPtr<HostBrowser> b, int32_t request, bool ok, const CefString& text) {
  b->replyToPage(request, ok, text);
}

// IO thread: the browser's request context decides the cookie manager.
CefRefPtr<CefCookieManager> cookieManager(CefRefPtr<HostBrowser> b) {
  CefRefPtr<CefRequestContext> ctx = b->GetRequestContext();
  // Any link of this chain may be null: without a context, a handler or a manager from the
  // handler, the global manager is used.
  CefRefPtr<CefRequestContextHandler> h = ctx ? ctx->GetHandler() : nullptr;
  CefRefPtr<CefCookieManager> m = h ? h->GetCookieManager() : nullptr;
  return m ? m : CefCookieManager::GetGlobalManager();
}

// Collects the cookies and answers once the manager lets go of it: visits may run
// later, on another task.
class CookieText : public CefCookieVisitor {
 public:
  CookieText(CefRefPtr<HostBrowser> b, int32_t request) : b_(b), request_(request) {}
  // The only place that answers, so a page without cookies, for which Visit never runs, still gets
  // its reply: ok with empty text.
  ~CookieText() override { answer(b_, request_, true, text); }
  bool Visit(const CefCookie& cookie, int, int, bool&) override {
    if (cookie.httponly) return true;  // not for scripts
    std::lock_guard<std::mutex> g(lock);
    if (!text.empty()) text += L"; ";
    text += cookie.name.ToWString() + L"=" + cookie.value.ToWString();
    return true;
  }
  std::mutex lock;
  std::wstring text;

 private:
  CefRefPtr<HostBrowser> b_;
  int32_t request_;
  IMPLEMENT_REFCOUNTING(CookieText);
};

std::wstring trim(const std::wstring& s) {
  size_t b = s.find_first_not_of(L" \t"), e = s.find_last_not_of(L" \t");
  return b == std::wstring::npos ? std::wstring() : s.substr(b, e - b + 1);
}

// "name=value; path=/p; domain=d; secure; httponly" as document.cookie writes it.
bool parseCookie(const std::wstring& text, const CefString& url, CefCookie* out) {
  size_t semi = text.find(L';');
  std::wstring pair = text.substr(0, semi);
  size_t eq = pair.find(L'=');
  if (eq == std::wstring::npos) return false;
  out->name = trim(pair.substr(0, eq));
  out->value = trim(pair.substr(eq + 1));
  if (out->name.empty()) return false;
  out->path = L"/";
  bool max_age = false;  // max-age wins over expires
  while (semi != std::wstring::npos) {
    size_t next = text.find(L';', semi + 1);
    std::wstring attr = trim(text.substr(semi + 1, next == std::wstring::npos ? std::wstring::npos : next - semi - 1));
    std::wstring key = lowerW(attr.substr(0, attr.find(L'=')));
    std::wstring val = attr.find(L'=') == std::wstring::npos ? std::wstring() : trim(attr.substr(attr.find(L'=') + 1));
    if (key == L"path" && !val.empty())
      out->path = val;
    else if (key == L"domain")
      out->domain = val;
    else if (key == L"max-age") {
      wchar_t* end = nullptr;
      long long secs = wcstoll(val.c_str(), &end, 10);
      if (!val.empty() && end && !*end) {
        out->has_expires = 1;
        out->expires = cookieTimeFromNow(secs);
        max_age = true;
      }
    } else if (key == L"expires" && !max_age) {
      CefTime t;
      if (parseCookieDate(val, &t)) {
        out->has_expires = 1;
        out->expires = t;
      }
    } else if (key == L"secure")
      out->secure = 1;
    else if (key == L"httponly")
      out->httponly = 1;
    semi = next;
  }
  return true;
}

class DialogAnswer : public CefJSDialogCallback {
 public:
  DialogAnswer(CefRefPtr<HostBrowser> b, int32_t request) : b_(b), request_(request) {}
  ~DialogAnswer() override {
    if (!done_) answer(b_, request_, false, CefString());  // dropped unanswered: cancelled
  }
  void Continue(bool success, const CefString& input) override {
    // The exchange lets the first call win; later calls, and the destructor, then send nothing.
    if (done_.exchange(true)) return;
    answer(b_, request_, success, input);
  }

 private:
  CefRefPtr<HostBrowser> b_;
  int32_t request_;
  std::atomic<bool> done_{false};
  IMPLEMENT_REFCOUNTING(DialogAnswer);
};

}  // namespace

void servePageRequest(CefRefPtr<HostBrowser> b, CefRefPtr<HostFrame> frame, int32_t request, int kind,
                      const CefString& a, const CefString& bText, const CefString& c) {
  switch (kind) {
    case kPageCookieGet:
      logCall("document.cookie get", narrow(a));
      postTo(TID_IO, [b, request, a] {
        CefRefPtr<CookieText> v = new CookieText(b, request);
        CefRefPtr<CefCookieManager> m = cookieManager(b);
        if (m) m->VisitUrlCookies(a, false, v.get());
      });
      return;
    case kPageCookieSet:
      logCall("document.cookie set", narrow(a) + "," + narrow(bText));
      postTo(TID_IO, [b, request, a, bText] {
        CefCookie cookie;
        bool ok = parseCookie(bText.ToWString(), a, &cookie);
        CefRefPtr<CefCookieManager> m = cookieManager(b);
        if (ok && m) ok = m->SetCookie(a, cookie);
        answer(b, request, ok, CefString());
      });
      return;
    case kPageDialog: {
      CefRefPtr<CefClient> client = b->GetClient();
      CefRefPtr<CefJSDialogHandler> h = client ? client->GetJSDialogHandler() : nullptr;
      int type = _wtoi(a.ToWString().c_str());
      bool suppress = false;
      CefRefPtr<DialogAnswer> cb = new DialogAnswer(b, request);
      if (h && h->OnJSDialog(b.get(), frame ? frame->GetURL() : CefString(), CefString(),
                             static_cast<cef_jsdialog_type_t>(type), bText, c, cb.get(), suppress)) {
        return;  // the client answers through the callback
      }
      // No client dialog: the engine's own never blocks. An alert returns, confirm
      // answers false, prompt null (as cancelled), and the test log has it.
      logCall(suppress ? "script dialog suppressed" : "script dialog default", narrow(a) + "," + narrow(bText));
      cb->Continue(type == JSDIALOGTYPE_ALERT, CefString());
      return;
    }
    case kPagePopup:
      postTo(TID_IO, [b, frame, request, a, bText] {
        CefRefPtr<CefClient> client = b->GetClient();
        CefRefPtr<CefLifeSpanHandler> h = client ? client->GetLifeSpanHandler() : nullptr;
        CefPopupFeatures features;
        CefWindowInfo info;
        info.SetAsPopup(nullptr, bText);
        CefBrowserSettings settings;
        bool no_js = false;
        bool cancel = h && h->OnBeforePopup(b.get(), frame.get(), a, bText, features, info, client, settings, &no_js);
        if (!cancel) {
          CefRefPtr<CefRequestContext> ctx = b->GetRequestContext();
          postTo(TID_UI, [info, client, a, settings, ctx] { createBrowser(info, client, a, settings, ctx, true); });
        }
        answer(b, request, !cancel, CefString());
      });
      return;
    default:
      answer(b, request, false, CefString());
  }
}

}  // namespace yrq
