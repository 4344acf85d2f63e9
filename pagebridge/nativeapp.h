#pragma once
// The accessor of the page object `nativeapp`: its read-only properties. Eight ask the
// host with a two-way call at every read, six are answered in the page process.
// Renderer thread only.
#include <boost/function.hpp>

#include "ipc/wire/name_table.h"
#include "ipc/wire/request_layout.h"
#include "yrq_browser.h"
#include "yrq_frame.h"
#include "yrq_v8.h"

class Nativeapp : public CefV8Accessor {
 public:
  typedef boost::function<void(CefRefPtr<CefV8Value>&)> NativeappGetter;
  typedef void (Nativeapp::*Getter)(CefRefPtr<CefV8Value>&);

  Nativeapp(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame);
  ~Nativeapp() override;

  // A second registration of the same hash keeps the first.
  bool registerGetter(const char* name, Getter getter);
  bool dispatch(uint32_t nameHash, CefRefPtr<CefV8Value>& result);

  bool Get(const CefString& name, const CefRefPtr<CefV8Value> object, CefRefPtr<CefV8Value>& retval,
           CefString& exception) override;
  // Writes are accepted and dropped.
  bool Set(const CefString& name, const CefRefPtr<CefV8Value> object, const CefRefPtr<CefV8Value> value,
           CefString& exception) override;

  void appname(CefRefPtr<CefV8Value>& result);
  void appDir(CefRefPtr<CefV8Value>& result);
  void appDataPath(CefRefPtr<CefV8Value>& result);
  void screen_w(CefRefPtr<CefV8Value>& result);
  void screen_h(CefRefPtr<CefV8Value>& result);
  void desktop_w(CefRefPtr<CefV8Value>& result);
  void desktop_h(CefRefPtr<CefV8Value>& result);
  void window_x(CefRefPtr<CefV8Value>& result);
  void window_y(CefRefPtr<CefV8Value>& result);
  void window_w(CefRefPtr<CefV8Value>& result);
  void window_h(CefRefPtr<CefV8Value>& result);
  void is_zoomed(CefRefPtr<CefV8Value>& result);
  void is_iconic(CefRefPtr<CefV8Value>& result);
  void ver(CefRefPtr<CefV8Value>& result);

 private:
  CefRefPtr<CefV8Value> hostText(const zolv::RequestLayout<>& layout);
  CefRefPtr<CefV8Value> hostInt(const zolv::RequestLayout<>& layout);

  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<CefFrame> frame_;  // kept for the object's life; no getter uses it
  zolv::NameTable<NativeappGetter> getters_;

  IMPLEMENT_REFCOUNTING(Nativeapp);
};
