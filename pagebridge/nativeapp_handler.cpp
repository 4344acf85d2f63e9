#include "pagebridge/nativeapp_handler.h"

#include <cstring>

#include <boost/bind/bind.hpp>

#include "ipc/wire/name_hash.h"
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

// A request named after the member that sends it.
zolv::Instruct named(const char* qualifiedName) {
  zolv::Instruct request;
  nameRequest(&request, qualifiedName);
  return request;
}

void appendInts(zolv::Instruct* request, const CefV8ValueList& arguments, size_t first, size_t count) {
  for (size_t i = first; i < first + count; ++i) request->values.appendInt(intArg(arguments, i));
}

void appendTexts(zolv::Instruct* request, const CefV8ValueList& arguments, size_t first, size_t count) {
  for (size_t i = first; i < first + count; ++i) request->values.appendWString(textArg(arguments, i));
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
  // A two-way member waits, and host requests served meanwhile may release the context
  // and with it the last function holding this handler.
  CefRefPtr<NativeappHandler> self(this);
  const std::string utf8 = name.ToString();
  return dispatch(zolv::nameHash(utf8.c_str(), std::strlen(utf8.c_str())), arguments, retval);
}

// ---- window of the view

void NativeappHandler::setWindowSize(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request = named("NativeappHandler::setWindowSize");
  appendInts(&request, arguments, 0, 4);
  result = command(&request);
}

void NativeappHandler::minWindow(const CefV8ValueList&, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request = named("NativeappHandler::minWindow");
  result = command(&request);
}

void NativeappHandler::maxWindow(const CefV8ValueList&, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request = named("NativeappHandler::maxWindow");
  result = command(&request);
}

void NativeappHandler::restoreWindow(const CefV8ValueList&, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request = named("NativeappHandler::restoreWindow");
  result = command(&request);
}

// The script gets undefined whatever the host answers.
void NativeappHandler::closeWindow(const CefV8ValueList&, CefRefPtr<CefV8Value>&) {
  zolv::Instruct request = named("NativeappHandler::closeWindow");
  callHost(browser_, &request);
}

void NativeappHandler::setWindowText(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&) {
  zolv::Instruct request = named("NativeappHandler::setWindowText");
  appendTexts(&request, arguments, 0, 1);
  callHost(browser_, &request);
}

void NativeappHandler::fullScreen(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request = named("NativeappHandler::fullScreen");
  request.values.appendBool(boolArg(arguments, 0));
  result = command(&request);
}

void NativeappHandler::createWindow(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  result = windowCreation("NativeappHandler::createWindow", arguments);
}

void NativeappHandler::createModalWindow(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  result = windowCreation("NativeappHandler::createModalWindow", arguments);
}

void NativeappHandler::createModalWindow2(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  result = windowCreation("NativeappHandler::createModalWindow2", arguments);
}

void NativeappHandler::setAlpha(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request = named("NativeappHandler::setAlpha");
  appendInts(&request, arguments, 0, 1);
  result = command(&request);
}

void NativeappHandler::setWindowPos(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request = named("NativeappHandler::setWindowPos");
  appendInts(&request, arguments, 0, 6);
  result = command(&request);
}

// ---- host calls

void NativeappHandler::invokeMethod(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  const zolv::wstring16 module = textArg(arguments, 0), method = textArg(arguments, 1);
  if (module == kSkinModule && method == kSkinMethod) {
    result = text(kSkinName);
    return;
  }
  zolv::Instruct request = named("NativeappHandler::invokeMethod");
  request.values.appendWString(module);
  request.values.appendWString(method);
  appendTexts(&request, arguments, 2, 1);
  appendInts(&request, arguments, 3, 1);
  result = textCall(&request);
}

// One way: the script learns nothing of the host's handling.
void NativeappHandler::asyncCallMethod(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&) {
  zolv::Instruct request = named("NativeappHandler::asyncCallMethod");
  appendTexts(&request, arguments, 0, 3);
  appendInts(&request, arguments, 3, 1);
  pagebridge::postToHost(browser_, &request);
}

void NativeappHandler::crossInvokeWebMethod(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request = named("NativeappHandler::crossInvokeWebMethod");
  appendInts(&request, arguments, 0, 1);
  appendTexts(&request, arguments, 1, 3);
  request.values.appendBool(boolArg(arguments, 4));
  result = textCall(&request);
}

void NativeappHandler::crossInvokeWebMethod2(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request = named("NativeappHandler::crossInvokeWebMethod2");
  appendInts(&request, arguments, 0, 1);
  appendTexts(&request, arguments, 1, 4);
  request.values.appendBool(boolArg(arguments, 5));
  result = textCall(&request);
}

void NativeappHandler::winProty(const CefV8ValueList&, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request = named("NativeappHandler::winProty");
  result = textCall(&request);
}

void NativeappHandler::getSoftwareAttribute(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request = named("NativeappHandler::getSoftwareAttribute");
  appendInts(&request, arguments, 0, 1);
  result = textCall(&request);
}

void NativeappHandler::pushMessage(const CefV8ValueList&, CefRefPtr<CefV8Value>&) {}

// ---- profile files and the host's store

void NativeappHandler::writePrivateProfileString(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request = named("NativeappHandler::writePrivateProfileString");
  appendTexts(&request, arguments, 0, 4);
  result = command(&request);
}

// The default goes to the host and is also the failure result.
void NativeappHandler::getPrivateProfileInt(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  const int fallback = intArg(arguments, 2);
  zolv::Instruct request = named("NativeappHandler::getPrivateProfileInt");
  appendTexts(&request, arguments, 0, 2);
  request.values.appendInt(fallback);
  appendTexts(&request, arguments, 3, 1);
  int value = 0;
  result = CefV8Value::CreateInt(pagebridge::replyInt(callHost(browser_, &request), &value) ? value : fallback);
}

void NativeappHandler::getPrivateProfileString(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request = named("NativeappHandler::getPrivateProfileString");
  appendTexts(&request, arguments, 0, 4);
  result = textCall(&request, textArg(arguments, 2));
}

void NativeappHandler::setProfile(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request = named("NativeappHandler::setProfile");
  appendTexts(&request, arguments, 0, 2);
  result = command(&request);
}

void NativeappHandler::getProfile(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request = named("NativeappHandler::getProfile");
  appendTexts(&request, arguments, 0, 1);
  result = textCall(&request);
}

// ---- shared by the two-way members

CefRefPtr<CefV8Value> NativeappHandler::command(zolv::Instruct* request) {
  return CefV8Value::CreateInt(callHost(browser_, request) ? 1 : 0);
}

CefRefPtr<CefV8Value> NativeappHandler::textCall(zolv::Instruct* request, const zolv::wstring16& fallback) {
  zolv::wstring16 value;
  return text(pagebridge::replyText(callHost(browser_, request), &value) ? value : fallback);
}

// The window parameters, a JSON text, go as UTF-8 bytes.
CefRefPtr<CefV8Value> NativeappHandler::windowCreation(const char* qualifiedName, const CefV8ValueList& arguments) {
  zolv::Instruct request = named(qualifiedName);
  request.values.appendString(utf8Arg(arguments, 0));
  return command(&request);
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
