/*
 * Gives script contexts their geolocation and quota functions, and carries a file input's choice
 * back into the page. A script call lands in ApiFunction::Execute, which uses ask() to send a
 * request to the host and wait, then runs the script's success or error callback before it
 * returns. runFileChooser is called with a document and a point instead of from a script, so it
 * goes to the PageBrowser directly and delivers the paths by evaluating code in the document's
 * context. The kinds sent here are the ones servePageApiRequest tells apart on the host side.
 */
#include "page_apis.h"

#include "internal.h"
#include "page_document.h"
#include "page_side.h"

namespace yrq {
namespace {

// Asks the host for the current context's frame and waits for its answer.
bool ask(int kind, const CefString& a, const CefString& b, CefString* text) {
  // There is a current context only while one is entered, as during a script call. Without it the
  // result is false, which callers treat like a denial.
  CefRefPtr<CefV8Context> ctx = CefV8Context::GetCurrentContext();
  CefRefPtr<CefBrowser> browser = ctx ? ctx->GetBrowser() : nullptr;
  CefRefPtr<CefFrame> frame = ctx ? ctx->GetFrame() : nullptr;
  if (!browser || !frame) return false;
  // The page side's browsers are PageBrowsers.
  return static_cast<PageBrowser*>(browser.get())->pageRequest(frame->GetIdentifier(), kind, a, b, CefString(), text);
}

CefRefPtr<CefV8Value> errorObject(int code, const char* message) {
  CefRefPtr<CefV8Value> e = CefV8Value::CreateObject(nullptr);
  e->SetValue("code", CefV8Value::CreateInt(code), V8_PROPERTY_ATTRIBUTE_NONE);
  e->SetValue("message", CefV8Value::CreateString(message), V8_PROPERTY_ATTRIBUTE_NONE);
  return e;
}

// Script callbacks are optional: a missing argument or a value that is not a function is skipped
// silently.
void call(CefRefPtr<CefV8Value> fn, const CefV8ValueList& args) {
  if (fn && fn->IsFunction()) fn->ExecuteFunction(nullptr, args);
}

// One handler class serves both functions; kind_ is set at installation, and whatever is not
// geolocation takes the quota path.
class ApiFunction : public CefV8Handler {
 public:
  explicit ApiFunction(int kind) : kind_(kind) {}
  bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& args, CefRefPtr<CefV8Value>& retval,
               CefString&) override {
    CefRefPtr<CefV8Context> ctx = CefV8Context::GetCurrentContext();
    CefRefPtr<CefFrame> frame = ctx ? ctx->GetFrame() : nullptr;
    CefString url = frame ? frame->GetURL() : CefString();
    CefString text;
    // The script's return value is undefined because results go to its callbacks. Returning true
    // from Execute tells V8's caller that the function was handled.
    retval = CefV8Value::CreateUndefined();
    if (kind_ == kPageGeolocation) {
      // getCurrentPosition(success, error)
      CefRefPtr<CefV8Value> ok = args.size() > 0 ? args[0] : nullptr, fail = args.size() > 1 ? args[1] : nullptr;
      if (ask(kPageGeolocation, url, CefString(), &text)) {
        CefRefPtr<CefV8Value> pos = CefV8Value::CreateObject(nullptr), coords = CefV8Value::CreateObject(nullptr);
        coords->SetValue("latitude", CefV8Value::CreateDouble(kStandInLatitude), V8_PROPERTY_ATTRIBUTE_NONE);
        coords->SetValue("longitude", CefV8Value::CreateDouble(kStandInLongitude), V8_PROPERTY_ATTRIBUTE_NONE);
        coords->SetValue("accuracy", CefV8Value::CreateDouble(kStandInAccuracy), V8_PROPERTY_ATTRIBUTE_NONE);
        pos->SetValue("coords", coords, V8_PROPERTY_ATTRIBUTE_NONE);
        pos->SetValue("timestamp", CefV8Value::CreateDouble(static_cast<double>(nowMs())), V8_PROPERTY_ATTRIBUTE_NONE);
        call(ok, {pos});
      } else {
        call(fail, {errorObject(1, "User denied Geolocation")});
      }
      return true;
    }
    // requestQuota(bytes, success, error)
    double bytes = args.size() > 0 && args[0] ? args[0]->GetDoubleValue() : 0;
    CefRefPtr<CefV8Value> ok = args.size() > 1 ? args[1] : nullptr, fail = args.size() > 2 ? args[2] : nullptr;
    CefURLParts parts;
    // Falls back to the whole URL when it does not parse or has no origin.
    CefString origin = CefParseURL(url, parts) && !parts.origin.empty() ? parts.origin : url;
    // The size travels as a whole number in text, so 1024.9 is sent as "1024".
    if (bytes >= 0 && ask(kPageQuota, origin, std::to_wstring(static_cast<long long>(bytes)), &text)) {
      call(ok, {CefV8Value::CreateDouble(_wtof(text.ToWString().c_str()))});
    } else {
      call(fail, {errorObject(22, "QuotaExceededError")});
    }
    return true;
  }

 private:
  const int kind_;
  IMPLEMENT_REFCOUNTING(ApiFunction);
};

// Reuses an object that is already there, so its other properties survive and both APIs hang on
// the same navigator. A value that is not an object is replaced.
CefRefPtr<CefV8Value> objectOn(CefRefPtr<CefV8Value> parent, const char* name) {
  CefRefPtr<CefV8Value> v = parent->HasValue(name) ? parent->GetValue(name) : nullptr;
  if (v && v->IsObject()) return v;
  v = CefV8Value::CreateObject(nullptr);
  parent->SetValue(name, v, V8_PROPERTY_ATTRIBUTE_NONE);
  return v;
}

}  // namespace

namespace {

// Builds a single-quoted script literal. Backslashes, quotes and line breaks are escaped, so
// C:\a's.txt becomes 'C:\\a\'s.txt' and reads back as the original path.
std::wstring quoted(const std::wstring& s) {
  std::wstring out = L"'";
  for (wchar_t c : s) {
    if (c == L'\\' || c == L'\'') out += L'\\';
    if (c == L'\n') {
      out += L"\\n";
      continue;
    }
    out += c;
  }
  return out + L"'";
}

}  // namespace

void runFileChooser(PageBrowser* browser, int64 frame, PageDocument* doc, int x, int y) {
  CefString id = doc->attributeAt(x, y, "id"), accept = doc->attributeAt(x, y, "accept");
  bool several = !doc->attributeAt(x, y, "multiple").empty();
  CefString paths;
  // A refusal ends here: the input keeps its value and onchange does not run.
  if (!browser->pageRequest(frame, kPageFileChooser, accept, several ? "1" : "0", CefString(), &paths)) return;
  CefRefPtr<CefV8Context> ctx = doc->context();
  std::wstring all = paths.ToWString();
  // The script finds the element again by its id, so without an id, a context or a path there is
  // nothing to deliver.
  if (!ctx || id.empty() || all.empty()) return;
  std::wstring first = all.substr(0, all.find(L'\n'));
  // The value gets the first path alone, while onchange receives the full list as an array, split
  // at the line breaks that FileChooserCallback put in. The element is looked up anew and may be
  // gone by now, hence the early return in the script.
  std::wstring code = L"(function () { var e = document.getElementById(" + quoted(id.ToWString()) +
                      L"); if (!e) return; e.value = " + quoted(first) +
                      L"; if (typeof e.onchange === 'function') e.onchange({ target: e, files: " + quoted(all) +
                      L".split('\\n') }); })()";
  CefRefPtr<CefV8Value> rv;
  CefRefPtr<CefV8Exception> ex;
  ctx->Eval(code, rv, ex);
}

void installPageApis(CefRefPtr<CefV8Context> context) {
  CefRefPtr<CefV8Value> global = context ? context->GetGlobal() : nullptr;
  // Without a context or global object nothing is installed. The context must be entered, since
  // the calls below create objects and functions in it.
  if (!global) return;
  CefRefPtr<CefV8Value> navigator = objectOn(global, "navigator");
  objectOn(navigator, "geolocation")
      ->SetValue("getCurrentPosition",
                 CefV8Value::CreateFunction("getCurrentPosition", new ApiFunction(kPageGeolocation)),
                 V8_PROPERTY_ATTRIBUTE_NONE);
  objectOn(navigator, "webkitPersistentStorage")
      ->SetValue("requestQuota", CefV8Value::CreateFunction("requestQuota", new ApiFunction(kPageQuota)),
                 V8_PROPERTY_ATTRIBUTE_NONE);
}

}  // namespace yrq
