#include "pagebridge/script_args.h"

#include "app/client_app.h"

namespace pagebridge {

namespace {

CefRefPtr<CefV8Value> arg(const CefV8ValueList& arguments, size_t i) {
  return i < arguments.size() ? arguments[i] : nullptr;
}

}  // namespace

int intArg(const CefV8ValueList& arguments, size_t i) {
  CefRefPtr<CefV8Value> v = arg(arguments, i);
  return v ? v->GetIntValue() : 0;
}

bool boolArg(const CefV8ValueList& arguments, size_t i) {
  CefRefPtr<CefV8Value> v = arg(arguments, i);
  return v ? v->GetBoolValue() : false;
}

zolv::wstring16 textArg(const CefV8ValueList& arguments, size_t i) {
  CefRefPtr<CefV8Value> v = arg(arguments, i);
  if (!v) return zolv::wstring16();
  const std::wstring w = v->GetStringValue().ToWString();
  return zolv::wstring16(w.begin(), w.end());
}

std::string utf8Arg(const CefV8ValueList& arguments, size_t i) {
  CefRefPtr<CefV8Value> v = arg(arguments, i);
  return v ? v->GetStringValue().ToString() : std::string();
}

// No engine, no browser, no reply and a reply without success all come back as null, so a caller
// cannot tell them apart.
zolv::InstructPtr callHost(CefRefPtr<CefBrowser> browser, zolv::Instruct* request) {
  // A reference for the call: the engine outlives nothing it is handed here.
  CefRefPtr<zolv::RenderThreadCombin> engine = getRenderThreadCombin();
  if (!engine || !browser) return nullptr;
  zolv::InstructPtr reply;
  engine->invokeSync(browser, request, &reply);
  return reply && reply->success ? reply : nullptr;
}

void postToHost(CefRefPtr<CefBrowser> browser, zolv::Instruct* request) {
  CefRefPtr<zolv::RenderThreadCombin> engine = getRenderThreadCombin();
  if (engine && browser) engine->invokeAsync(browser, request);
}

// On false *text keeps its old value, so a caller can set a default beforehand.
bool replyText(const zolv::InstructPtr& reply, zolv::wstring16* text) {
  if (!reply || reply->values.empty()) return false;
  *text = reply->values.getWString(0);
  return true;
}

bool replyInt(const zolv::InstructPtr& reply, int* value) {
  if (!reply || reply->values.empty()) return false;
  *value = reply->values.getInt(0);
  return true;
}

}  // namespace pagebridge
