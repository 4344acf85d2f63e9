// Entry points of the script bindings whose implementation
// comes with the page model and its script layer. Until then each answers empty
// or false, so that clients link and run; the page model replaces this file.
#include "internal.h"
#include "yrq_v8.h"

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() { return nullptr; }
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() { return nullptr; }
bool CefV8Context::InContext() { return false; }

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateNull() { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool) { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32) { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32) { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double) { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateDate(const CefTime&) { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString&) { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateObject(CefRefPtr<CefV8Accessor>) { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateArray(int) { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString&, CefRefPtr<CefV8Handler>) { return nullptr; }

CefRefPtr<CefV8StackTrace> CefV8StackTrace::GetCurrent(int) { return nullptr; }

bool CefRegisterExtension(const CefString& name, const CefString&, CefRefPtr<CefV8Handler>) {
  yrq::logCall("CefRegisterExtension", yrq::narrow(name));
  return false;
}

