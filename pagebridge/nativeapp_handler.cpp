#include "pagebridge/nativeapp_handler.h"

#include <cstring>

#include <boost/bind/bind.hpp>

#include "ipc/name_hash.h"
#include "pagebridge/frame_load_watches.h"
#include "pagebridge/frame_path.h"
#include "pagebridge/script_args.h"

using pagebridge::boolArg;
using pagebridge::callHost;
using pagebridge::intArg;
using pagebridge::nameRequest;
using pagebridge::textArg;
using pagebridge::utf8Arg;

namespace {

const char kProductName[] = "zolv";
// invokeMethod answers this one question itself.
const wchar_t kSkinModule[] = L"XRO";
const wchar_t kSkinMethod[] = L"getCurrentSkinName";
const wchar_t kSkinName[] = L"temp";

CefRefPtr<CefV8Value> okInt(bool ok) { return CefV8Value::CreateInt(ok ? 1 : 0); }

CefRefPtr<CefV8Value> text(const zolv::wstring16& value) {
  return CefV8Value::CreateString(CefString(std::wstring(value.begin(), value.end())));
}

// Value 0 of a successful reply as text; the empty text otherwise.
CefRefPtr<CefV8Value> replyTextOr(const zolv::InstructPtr& reply, const zolv::wstring16& fallback) {
  zolv::wstring16 value;
  return text(pagebridge::replyText(reply, &value) ? value : fallback);
}

}  // namespace

NativeappHandler::NativeappHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame)
    : browser_(browser), frame_(frame) {}

NativeappHandler::~NativeappHandler() { methods_.clear(); }

bool NativeappHandler::registerMethod(const char* name, Member member) {
  using namespace boost::placeholders;
  return methods_.emplace(zolv::nameHash(name, std::strlen(name)), NativeappMethod(boost::bind(member, this, _1, _2)))
      .second;
}

bool NativeappHandler::dispatch(uint32_t nameHash, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  auto it = methods_.find(nameHash);
  if (it == methods_.end()) return false;
  it->second(arguments, result);
  return true;
}

bool NativeappHandler::Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                               CefRefPtr<CefV8Value>& retval, CefString&) {
  const std::string utf8 = name.ToString();
  return dispatch(zolv::nameHash(utf8.c_str(), std::strlen(utf8.c_str())), arguments, retval);
}

// ---- window of the view

void NativeappHandler::setWindowSize(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::setWindowSize");
  for (size_t i = 0; i < 4; ++i) request.values.appendInt(intArg(arguments, i));
  result = okInt(callHost(browser_, &request) != nullptr);
}

void NativeappHandler::minWindow(const CefV8ValueList&, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::minWindow");
  result = okInt(callHost(browser_, &request) != nullptr);
}

void NativeappHandler::maxWindow(const CefV8ValueList&, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::maxWindow");
  result = okInt(callHost(browser_, &request) != nullptr);
}

void NativeappHandler::restoreWindow(const CefV8ValueList&, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::restoreWindow");
  result = okInt(callHost(browser_, &request) != nullptr);
}

// The script gets undefined whatever the host answers.
void NativeappHandler::closeWindow(const CefV8ValueList&, CefRefPtr<CefV8Value>&) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::closeWindow");
  callHost(browser_, &request);
}

void NativeappHandler::setWindowText(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::setWindowText");
  request.values.appendWString(textArg(arguments, 0));
  callHost(browser_, &request);
}

void NativeappHandler::fullScreen(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::fullScreen");
  request.values.appendBool(boolArg(arguments, 0));
  result = okInt(callHost(browser_, &request) != nullptr);
}

// The three window-creation members send their parameters (a JSON text) as UTF-8 bytes.
void NativeappHandler::createWindow(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::createWindow");
  request.values.appendString(utf8Arg(arguments, 0));
  result = okInt(callHost(browser_, &request) != nullptr);
}

void NativeappHandler::createModalWindow(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::createModalWindow");
  request.values.appendString(utf8Arg(arguments, 0));
  result = okInt(callHost(browser_, &request) != nullptr);
}

void NativeappHandler::createModalWindow2(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::createModalWindow2");
  request.values.appendString(utf8Arg(arguments, 0));
  result = okInt(callHost(browser_, &request) != nullptr);
}

void NativeappHandler::setAlpha(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::setAlpha");
  request.values.appendInt(intArg(arguments, 0));
  result = okInt(callHost(browser_, &request) != nullptr);
}

void NativeappHandler::setWindowPos(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::setWindowPos");
  for (size_t i = 0; i < 6; ++i) request.values.appendInt(intArg(arguments, i));
  result = okInt(callHost(browser_, &request) != nullptr);
}

// ---- host calls

void NativeappHandler::invokeMethod(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  const zolv::wstring16 module = textArg(arguments, 0), method = textArg(arguments, 1),
                        parameters = textArg(arguments, 2);
  if (module == kSkinModule && method == kSkinMethod) {
    result = text(kSkinName);
    return;
  }
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::invokeMethod");
  request.values.appendWString(module);
  request.values.appendWString(method);
  request.values.appendWString(parameters);
  request.values.appendInt(intArg(arguments, 3));
  result = replyTextOr(callHost(browser_, &request), zolv::wstring16());
}

// One way: the script learns nothing of the host's handling.
void NativeappHandler::asyncCallMethod(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::asyncCallMethod");
  for (size_t i = 0; i < 3; ++i) request.values.appendWString(textArg(arguments, i));
  request.values.appendInt(intArg(arguments, 3));
  pagebridge::postToHost(browser_, &request);
}

void NativeappHandler::crossInvokeWebMethod(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::crossInvokeWebMethod");
  request.values.appendInt(intArg(arguments, 0));
  for (size_t i = 1; i <= 3; ++i) request.values.appendWString(textArg(arguments, i));
  request.values.appendBool(boolArg(arguments, 4));
  result = replyTextOr(callHost(browser_, &request), zolv::wstring16());
}

void NativeappHandler::crossInvokeWebMethod2(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::crossInvokeWebMethod2");
  request.values.appendInt(intArg(arguments, 0));
  for (size_t i = 1; i <= 4; ++i) request.values.appendWString(textArg(arguments, i));
  request.values.appendBool(boolArg(arguments, 5));
  result = replyTextOr(callHost(browser_, &request), zolv::wstring16());
}

void NativeappHandler::winProty(const CefV8ValueList&, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::winProty");
  result = replyTextOr(callHost(browser_, &request), zolv::wstring16());
}

void NativeappHandler::getSoftwareAttribute(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::getSoftwareAttribute");
  request.values.appendInt(intArg(arguments, 0));
  result = replyTextOr(callHost(browser_, &request), zolv::wstring16());
}

void NativeappHandler::pushMessage(const CefV8ValueList&, CefRefPtr<CefV8Value>&) {}

// ---- profile files and the host's store

void NativeappHandler::writePrivateProfileString(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::writePrivateProfileString");
  for (size_t i = 0; i < 4; ++i) request.values.appendWString(textArg(arguments, i));
  result = okInt(callHost(browser_, &request) != nullptr);
}

// The default goes to the host and is also the failure result.
void NativeappHandler::getPrivateProfileInt(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  const int fallback = intArg(arguments, 2);
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::getPrivateProfileInt");
  request.values.appendWString(textArg(arguments, 0));
  request.values.appendWString(textArg(arguments, 1));
  request.values.appendInt(fallback);
  request.values.appendWString(textArg(arguments, 3));
  int value = 0;
  result = CefV8Value::CreateInt(pagebridge::replyInt(callHost(browser_, &request), &value) ? value : fallback);
}

void NativeappHandler::getPrivateProfileString(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  const zolv::wstring16 fallback = textArg(arguments, 2);
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::getPrivateProfileString");
  request.values.appendWString(textArg(arguments, 0));
  request.values.appendWString(textArg(arguments, 1));
  request.values.appendWString(fallback);
  request.values.appendWString(textArg(arguments, 3));
  result = replyTextOr(callHost(browser_, &request), fallback);
}

void NativeappHandler::setProfile(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::setProfile");
  request.values.appendWString(textArg(arguments, 0));
  request.values.appendWString(textArg(arguments, 1));
  result = okInt(callHost(browser_, &request) != nullptr);
}

void NativeappHandler::getProfile(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  nameRequest(&request, "NativeappHandler::getProfile");
  request.values.appendWString(textArg(arguments, 0));
  result = replyTextOr(callHost(browser_, &request), zolv::wstring16());
}

// ---- answered in the page process

void NativeappHandler::addFrameStateChanged(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  const std::string name = utf8Arg(arguments, 0);
  result = okInt(frameLoadWatches.addWatch(browser_->GetIdentifier(), framePath(frame_), zolv::nameHash(name)));
}

void NativeappHandler::removeFrameStateChanged(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  const std::string name = utf8Arg(arguments, 0);
  result = okInt(frameLoadWatches.removeWatch(browser_->GetIdentifier(), framePath(frame_), zolv::nameHash(name)));
}

void NativeappHandler::queryProduct(const CefV8ValueList&, CefRefPtr<CefV8Value>& result) {
  result = CefV8Value::CreateString(kProductName);
}
