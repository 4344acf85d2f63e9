// The page handlers that run script for the host: calls of the page's invokeMethod, of
// any page function, and injected scripts. Renderer thread.
#include <cwchar>

#include "handlers/doc_complete.h"
#include "handlers/page_scripts.h"
#include "handlers/response_render.h"
#include "handlers/v8_text.h"
#include "ipc/wire/value.h"
#include "yrq_frame.h"

namespace {

const char kInvokeMethod[] = "invokeMethod";

bool byteText(const zolv::Instruct& request, size_t i, std::string* out) {
  if (i >= request.values.size() || request.values.at(i).type != zolv::kValueString) return false;
  *out = request.values.getString(i);
  return true;
}

// The main frame for an empty name, else the frame of that name.
CefRefPtr<CefFrame> frameNamed(CefRefPtr<CefBrowser> browser, const std::string& name) {
  if (!browser) return nullptr;
  return name.empty() ? browser->GetMainFrame() : browser->GetFrame(CefString(name));
}

bool evalIn(CefRefPtr<CefFrame> frame, const std::string& script, CefRefPtr<CefV8Value>* result) {
  CefRefPtr<CefV8Context> context = frame ? frame->GetV8Context() : nullptr;
  if (!context) return false;
  CefRefPtr<CefV8Value> value;
  CefRefPtr<CefV8Exception> exception;
  const bool ok = context->Eval(CefString(script), value, exception);
  if (result) *result = value;
  return ok;
}

}  // namespace

bool ResponseRender::invokeJS(CefRefPtr<CefBrowser> browser, const zolv::Instruct& request,
                              CefRefPtr<CefV8Value>* result) {
  std::string module, method, parameters, frameName;
  if (!byteText(request, 0, &module) || !byteText(request, 1, &method) || !byteText(request, 2, &parameters) ||
      !byteText(request, 3, &frameName) || request.values.size() < 5 || request.values.at(4).type != zolv::kValueBool)
    return false;
  const bool flag = request.values.getBool(4);
  CefRefPtr<CefFrame> frame = frameNamed(browser, frameName);
  if (!frame) return false;
  if (parameters.empty())
    return evalIn(frame, page_scripts::invokeMethodScript(module, method, parameters, flag), result);
  // With parameters the function is called directly: nothing needs quoting.
  CefRefPtr<CefV8Context> context = frame->GetV8Context();
  if (!context) return false;
  CefRefPtr<CefV8Exception> exception;
  CefRefPtr<CefV8Value> value;
  const bool ok = context->CallGlobalFunction(kInvokeMethod, CefString(module), CefString(method),
                                              CefString(parameters), flag, value, exception);
  *result = value;
  return ok;
}

bool ResponseRender::rsp_invokedJSMethod(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                                         std::shared_ptr<zolv::Instruct> reply) {
  CefRefPtr<CefV8Value> result;
  if (!invokeJS(browser, *request, &result)) return false;
  if (result) reply->values.appendWString(v8ValueToWString(result));
  return true;
}

bool ResponseRender::rsp_asyncInvokedJSMethod(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                                              std::shared_ptr<zolv::Instruct>) {
  CefRefPtr<CefV8Value> result;
  return invokeJS(browser, *request, &result);
}

bool ResponseRender::rsp_callJSMethod(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                                      std::shared_ptr<zolv::Instruct> reply) {
  std::string function, argument, frameName;
  if (!byteText(*request, 0, &function) || !byteText(*request, 1, &argument) || !byteText(*request, 2, &frameName))
    return false;
  CefRefPtr<CefFrame> frame = frameNamed(browser, frameName);
  if (!frame) return false;
  CefRefPtr<CefV8Value> result;
  if (!evalIn(frame, page_scripts::callJSMethodScript(function, argument), &result)) return false;
  if (result && result->IsString()) reply->values.appendWString(result->GetStringValue().ToWString());
  return true;
}

bool ResponseRender::rsp_injectJS(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                                  std::shared_ptr<zolv::Instruct>) {
  if (!browser || request->values.size() < 2 || request->values.at(0).type != zolv::kValueInt64 ||
      request->values.at(1).type != zolv::kValueWString)
    return false;
  CefRefPtr<CefFrame> frame = browser->GetFrame(static_cast<int64>(request->values.getInt64(0)));
  if (!frame) return false;
  evalIn(frame, CefString(std::wstring(request->values.getWString(1))).ToString(), nullptr);
  return true;
}

namespace {

const char kHitTestAttribute[] = "data-nc";
// Regions that start a window drag or resize from the page.
const wchar_t* const hitTestNames[] = {L"caption", L"top",    L"topleft",    L"topright",   L"left",
                                       L"right",   L"bottom", L"bottomleft", L"bottomright"};

bool isHitTestName(const std::wstring& value) {
  for (const wchar_t* name : hitTestNames)
    if (_wcsicmp(value.c_str(), name) == 0) return true;
  return false;
}

}  // namespace

bool ResponseRender::rsp_queryElementAttrib(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                                            std::shared_ptr<zolv::Instruct> reply) {
  int32_t point[4] = {};
  for (size_t i = 0; i < 4; ++i) {
    if (i >= request->values.size() || request->values.at(i).type != zolv::kValueInt) return false;
    point[i] = request->values.getInt(i);
  }
  if (request->values.size() < 5 || request->values.at(4).type != zolv::kValueDouble) return false;
  CefString value;
  // Until the document is complete the page has no regions to report.
  if (browser && docComplete.isComplete(browser->GetIdentifier()))
    browser->QueryElementAttribute(point[0], point[1], point[2], point[3], request->values.getDouble(4),
                                   kHitTestAttribute, value);
  const std::wstring text = value.ToWString();
  reply->values.appendWString(text);
  if (!text.empty() && isHitTestName(text)) {
    // The page starts the move or resize itself; its outcome does not change the answer.
    if (CefRefPtr<CefFrame> main = browser->GetMainFrame())
      evalIn(main, page_scripts::invokeMethodScript("UI", "NCMouseDown", "", true), nullptr);
  }
  return true;
}
