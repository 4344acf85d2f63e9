#pragma once
// The page process's request table, served on the renderer thread by
// zolv::RenderThreadCombin.
#include "handlers/response_handle.h"
#include "yrq_v8.h"

class ResponseRender : public ResponseHandle {
 public:
  ResponseRender();

  typedef bool (ResponseRender::*Method)(CefRefPtr<CefBrowser>, std::shared_ptr<zolv::Instruct>,
                                         std::shared_ptr<zolv::Instruct>);

  // The page's window.invokeMethod in the main frame or a named child frame: values
  // S module, S method, S parameters, S frame name, B flag. Answers the result as text.
  bool rsp_invokedJSMethod(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                           std::shared_ptr<zolv::Instruct> reply);
  bool rsp_asyncInvokedJSMethod(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                                std::shared_ptr<zolv::Instruct> reply);
  // <function>('<argument>') in the frame named by value 2; answers a string result.
  bool rsp_callJSMethod(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                        std::shared_ptr<zolv::Instruct> reply);
  // L frame id, W script: false when the frame is gone.
  bool rsp_injectJS(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                    std::shared_ptr<zolv::Instruct> reply);

  // I x, I y, I screen x, I screen y, D time: the "data-nc" value of the element there
  // (empty before the document is complete); a window region name also runs the page's
  // NCMouseDown.
  bool rsp_queryElementAttrib(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                              std::shared_ptr<zolv::Instruct> reply);

  // D factor: the speed of every clock of this page process (one-way).
  bool rsp_AdjustRenderSpeed(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                             std::shared_ptr<zolv::Instruct> reply);

 private:
  bool invokeJS(CefRefPtr<CefBrowser> browser, const zolv::Instruct& request, CefRefPtr<CefV8Value>* result);
};
