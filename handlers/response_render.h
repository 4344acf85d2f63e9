#pragma once
// The page process's request table, served on the renderer thread by
// zolv::RenderThreadCombin.
#include "handlers/response_handle.h"
#include "yrq_v8.h"

class ResponseRender : public ResponseHandle {
 public:
  ResponseRender();

  // The page's window.invokeMethod in the main frame or a named child frame: values
  // S module, S method, S parameters, S frame name, B flag. Answers the result as text.
  bool rsp_invokedJSMethod(const zolv::ResolvedBrowser& page, zolv::InstructPtr request, zolv::InstructPtr reply);
  bool rsp_asyncInvokedJSMethod(const zolv::ResolvedBrowser& page, zolv::InstructPtr request, zolv::InstructPtr reply);
  // <function>('<argument>') in the frame named by value 2; answers a string result.
  bool rsp_callJSMethod(const zolv::ResolvedBrowser& page, zolv::InstructPtr request, zolv::InstructPtr reply);
  // L frame id, W script: false when the frame is gone.
  bool rsp_injectJS(const zolv::ResolvedBrowser& page, zolv::InstructPtr request, zolv::InstructPtr reply);

  // I x, I y, I screen x, I screen y, D time: the "data-nc" value of the element there
  // (empty before the document is complete); a window region name also runs the page's
  // NCMouseDown.
  bool rsp_queryElementAttrib(const zolv::ResolvedBrowser& page, zolv::InstructPtr request, zolv::InstructPtr reply);

  // D factor: the speed of every clock of this page process (one-way).
  bool rsp_AdjustRenderSpeed(const zolv::ResolvedBrowser& page, zolv::InstructPtr request, zolv::InstructPtr reply);

 private:
  bool invokeJS(CefRefPtr<CefBrowser> browser, const zolv::Instruct& request, CefRefPtr<CefV8Value>* result);
};
