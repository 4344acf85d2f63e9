#pragma once
// The functions of the page object `nativeapp`: one handler per script context, shared
// by every function of that context's object. Each function runs the member registered
// under the name hash of its name. Renderer thread only; two-way members hold the thread
// until the host answers (host requests are served inside that wait).
#include <boost/function.hpp>

#include "ipc/wire/instruct.h"
#include "ipc/wire/name_table.h"
#include "ipc/wire/request_layout.h"
#include "ipc/wire/wide.h"
#include "yrq_browser.h"
#include "yrq_frame.h"
#include "yrq_v8.h"

class NativeappHandler : public CefV8Handler {
 public:
  typedef boost::function<void(const CefV8ValueList&, CefRefPtr<CefV8Value>&)> NativeappMethod;
  typedef void (NativeappHandler::*Member)(const CefV8ValueList&, CefRefPtr<CefV8Value>&);

  NativeappHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame);
  ~NativeappHandler() override;

  // False, keeping the first entry, when the table holds the name's hash already.
  bool registerMethod(const char* name, Member member);
  // False when no member is registered under the hash.
  bool dispatch(uint32_t nameHash, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);

  // Never sets the exception: no function of the page object throws.
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override;

  void setWindowSize(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void minWindow(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void maxWindow(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void restoreWindow(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void closeWindow(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void setWindowText(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void fullScreen(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void createWindow(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void createModalWindow(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void createModalWindow2(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void setAlpha(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void invokeMethod(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void asyncCallMethod(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void writePrivateProfileString(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void getPrivateProfileInt(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void getPrivateProfileString(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void setWindowPos(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void pushMessage(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void crossInvokeWebMethod(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void crossInvokeWebMethod2(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void winProty(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void setProfile(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void getProfile(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void getSoftwareAttribute(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void addFrameStateChanged(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void removeFrameStateChanged(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);
  void queryProduct(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result);

 private:
  // Two-way calls: int 1 on success and 0 otherwise; the text of value 0, or `fallback`.
  CefRefPtr<CefV8Value> command(zolv::Instruct* request);
  CefRefPtr<CefV8Value> textCall(zolv::Instruct* request, const zolv::wstring16& fallback = zolv::wstring16());
  using WindowCreation = zolv::RequestLayout<std::string>;
  CefRefPtr<CefV8Value> windowCreation(const WindowCreation& layout, const CefV8ValueList& arguments);

  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<CefFrame> frame_;
  zolv::NameTable<NativeappMethod> methods_;  // filled at set-up, read afterwards

  IMPLEMENT_REFCOUNTING(NativeappHandler);
};
