#include "pagebridge/nativeapp.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>

#include <boost/bind/bind.hpp>

#include "ipc/wire/name_hash.h"
#include "ipc/wire/requests_to_host.h"
#include "pagebridge/script_args.h"

namespace {

const int kVersion = 1001;

CefRefPtr<CefV8Value> metric(int index) { return CefV8Value::CreateInt(GetSystemMetrics(index)); }

}  // namespace

Nativeapp::Nativeapp(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) : browser_(browser), frame_(frame) {}

Nativeapp::~Nativeapp() { getters_.clear(); }

bool Nativeapp::registerGetter(const char* name, Getter getter) {
  using namespace boost::placeholders;
  return getters_.add(name, NativeappGetter(boost::bind(getter, this, _1)));
}

bool Nativeapp::dispatch(uint32_t nameHash, CefRefPtr<CefV8Value>& result) {
  const NativeappGetter* getter = getters_.find(nameHash);
  if (!getter) return false;
  (*getter)(result);
  return true;
}

bool Nativeapp::Get(const CefString& name, const CefRefPtr<CefV8Value>, CefRefPtr<CefV8Value>& retval, CefString&) {
  // A host getter waits; the object may lose its last holder meanwhile.
  CefRefPtr<Nativeapp> self(this);
  return dispatch(zolv::nameHash(name.ToString()), retval);
}

bool Nativeapp::Set(const CefString&, const CefRefPtr<CefV8Value>, const CefRefPtr<CefV8Value>, CefString&) {
  return true;
}

CefRefPtr<CefV8Value> Nativeapp::hostText(const zolv::RequestLayout<>& layout) {
  zolv::Instruct request;
  layout.write(&request);
  zolv::wstring16 value;
  if (!pagebridge::replyText(pagebridge::callHost(browser_, &request), &value)) value.clear();
  return CefV8Value::CreateString(CefString(std::wstring(value.begin(), value.end())));
}

CefRefPtr<CefV8Value> Nativeapp::hostInt(const zolv::RequestLayout<>& layout) {
  zolv::Instruct request;
  layout.write(&request);
  int value = 0;
  if (!pagebridge::replyInt(pagebridge::callHost(browser_, &request), &value)) value = 0;
  return CefV8Value::CreateInt(value);
}

void Nativeapp::appname(CefRefPtr<CefV8Value>& result) { result = hostText(zolv::to_host::kAppname); }
void Nativeapp::appDir(CefRefPtr<CefV8Value>& result) { result = hostText(zolv::to_host::kAppDir); }

// The roaming application-data folder (made when missing) and one backslash. Without the
// folder, or without room for the backslash, the text is empty.
void Nativeapp::appDataPath(CefRefPtr<CefV8Value>& result) {
  wchar_t path[zolv::kPathChars] = {};
  std::wstring text;
  if (SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, TRUE)) {
    const size_t length = wcsnlen(path, zolv::kPathChars);
    if (length + 1 < zolv::kPathChars) text = std::wstring(path, length) + L'\\';
  }
  result = CefV8Value::CreateString(CefString(text));
}

void Nativeapp::screen_w(CefRefPtr<CefV8Value>& result) { result = metric(SM_CXSCREEN); }
void Nativeapp::screen_h(CefRefPtr<CefV8Value>& result) { result = metric(SM_CYSCREEN); }
// Not the whole screen: these two metrics give the client area of a full-screen window on the
// primary monitor, without taskbar and caption.
void Nativeapp::desktop_w(CefRefPtr<CefV8Value>& result) { result = metric(SM_CXFULLSCREEN); }
void Nativeapp::desktop_h(CefRefPtr<CefV8Value>& result) { result = metric(SM_CYFULLSCREEN); }

void Nativeapp::window_x(CefRefPtr<CefV8Value>& result) { result = hostInt(zolv::to_host::kWindowX); }
void Nativeapp::window_y(CefRefPtr<CefV8Value>& result) { result = hostInt(zolv::to_host::kWindowY); }
void Nativeapp::window_w(CefRefPtr<CefV8Value>& result) { result = hostInt(zolv::to_host::kWindowW); }
void Nativeapp::window_h(CefRefPtr<CefV8Value>& result) { result = hostInt(zolv::to_host::kWindowH); }
void Nativeapp::is_zoomed(CefRefPtr<CefV8Value>& result) { result = hostInt(zolv::to_host::kIsZoomed); }
void Nativeapp::is_iconic(CefRefPtr<CefV8Value>& result) { result = hostInt(zolv::to_host::kIsIconic); }

void Nativeapp::ver(CefRefPtr<CefV8Value>& result) { result = CefV8Value::CreateInt(kVersion); }
