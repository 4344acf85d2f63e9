#include "pagebridge/nativeapp_handler.h"

#include <boost/bind/bind.hpp>

#include "ipc/wire/name_hash.h"
#include "ipc/wire/requests_to_host.h"
#include "pagebridge/frame_load_watches.h"
#include "pagebridge/frame_path.h"
#include "pagebridge/script_args.h"
#include "yrq_helpers.h"

using pagebridge::boolArg;
using pagebridge::callHost;
using pagebridge::intArg;
using pagebridge::textArg;
using pagebridge::utf8Arg;

namespace {

namespace req = zolv::to_host;

const char kProductName[] = "zolv";
// invokeMethod answers this one question itself.
const wchar_t kSkinModule[] = L"XRO";
const wchar_t kSkinMethod[] = L"getCurrentSkinName";
const wchar_t kSkinName[] = L"temp";

// The script gets the number 1 or 0 here, not a boolean, the same form that command returns.
CefRefPtr<CefV8Value> okInt(bool ok) { return CefV8Value::CreateInt(ok ? 1 : 0); }

CefRefPtr<CefV8Value> text(const zolv::wstring16& value) {
  return CefV8Value::CreateString(CefString(std::wstring(value.begin(), value.end())));
}

}  // namespace

NativeappHandler::NativeappHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame)
    : browser_(browser), frame_(frame) {}

NativeappHandler::~NativeappHandler() { methods_.clear(); }

bool NativeappHandler::registerMethod(const char* name, Member member) {
  using namespace boost::placeholders;
  return methods_.add(name, NativeappMethod(boost::bind(member, this, _1, _2)));
}

bool NativeappHandler::dispatch(uint32_t nameHash, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  const NativeappMethod* method = methods_.find(nameHash);
  if (!method) return false;
  (*method)(arguments, result);
  return true;
}

bool NativeappHandler::Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                               CefRefPtr<CefV8Value>& retval, CefString&) {
  CEF_REQUIRE_RENDERER_THREAD();
  // A two-way member waits, and host requests served meanwhile may release the context
  // and with it the last function holding this handler.
  CefRefPtr<NativeappHandler> self(this);
  return dispatch(zolv::nameHash(name.ToString()), arguments, retval);
}

// ---- window of the view

void NativeappHandler::setWindowSize(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  req::kSetWindowSize.write(&request, intArg(arguments, 0), intArg(arguments, 1), intArg(arguments, 2),
                            intArg(arguments, 3));
  result = command(&request);
}

void NativeappHandler::minWindow(const CefV8ValueList&, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  req::kMinWindow.write(&request);
  result = command(&request);
}

void NativeappHandler::maxWindow(const CefV8ValueList&, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  req::kMaxWindow.write(&request);
  result = command(&request);
}

void NativeappHandler::restoreWindow(const CefV8ValueList&, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  req::kRestoreWindow.write(&request);
  result = command(&request);
}

// The script gets undefined whatever the host answers.
void NativeappHandler::closeWindow(const CefV8ValueList&, CefRefPtr<CefV8Value>&) {
  zolv::Instruct request;
  req::kCloseWindow.write(&request);
  callHost(browser_, &request);
}

void NativeappHandler::setWindowText(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&) {
  zolv::Instruct request;
  req::kSetWindowText.write(&request, textArg(arguments, 0));
  callHost(browser_, &request);
}

void NativeappHandler::fullScreen(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  req::kFullScreen.write(&request, boolArg(arguments, 0));
  result = command(&request);
}

void NativeappHandler::createWindow(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  result = windowCreation(req::kCreateWindow, arguments);
}

void NativeappHandler::createModalWindow(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  result = windowCreation(req::kCreateModalWindow, arguments);
}

void NativeappHandler::createModalWindow2(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  result = windowCreation(req::kCreateModalWindow2, arguments);
}

void NativeappHandler::setAlpha(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  req::kSetAlpha.write(&request, intArg(arguments, 0));
  result = command(&request);
}

void NativeappHandler::setWindowPos(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  req::kSetWindowPos.write(&request, intArg(arguments, 0), intArg(arguments, 1), intArg(arguments, 2),
                           intArg(arguments, 3), intArg(arguments, 4), intArg(arguments, 5));
  result = command(&request);
}

// ---- host calls

void NativeappHandler::invokeMethod(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  const zolv::wstring16 module = textArg(arguments, 0), method = textArg(arguments, 1);
  if (module == kSkinModule && method == kSkinMethod) {
    result = text(kSkinName);
    return;
  }
  zolv::Instruct request;
  req::kInvokeMethod.write(&request, module, method, textArg(arguments, 2), intArg(arguments, 3));
  result = textCall(&request);
}

// One way: the script learns nothing of the host's handling.
void NativeappHandler::asyncCallMethod(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&) {
  zolv::Instruct request;
  req::kAsyncCallMethod.write(&request, textArg(arguments, 0), textArg(arguments, 1), textArg(arguments, 2),
                              intArg(arguments, 3));
  pagebridge::postToHost(browser_, &request);
}

void NativeappHandler::crossInvokeWebMethod(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  req::kCrossInvokeWebMethod.write(&request, intArg(arguments, 0), textArg(arguments, 1), textArg(arguments, 2),
                                   textArg(arguments, 3), boolArg(arguments, 4));
  result = textCall(&request);
}

void NativeappHandler::crossInvokeWebMethod2(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  req::kCrossInvokeWebMethod2.write(&request, intArg(arguments, 0), textArg(arguments, 1), textArg(arguments, 2),
                                    textArg(arguments, 3), textArg(arguments, 4), boolArg(arguments, 5));
  result = textCall(&request);
}

void NativeappHandler::winProty(const CefV8ValueList&, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  req::kWinProty.write(&request);
  result = textCall(&request);
}

void NativeappHandler::getSoftwareAttribute(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  req::kGetSoftwareAttribute.write(&request, intArg(arguments, 0));
  result = textCall(&request);
}

void NativeappHandler::pushMessage(const CefV8ValueList&, CefRefPtr<CefV8Value>&) {}

// ---- profile files and the host's store

void NativeappHandler::writePrivateProfileString(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  req::kWritePrivateProfileString.write(&request, textArg(arguments, 0), textArg(arguments, 1), textArg(arguments, 2),
                                        textArg(arguments, 3));
  result = command(&request);
}

// The default goes to the host and is also the failure result.
void NativeappHandler::getPrivateProfileInt(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  const int fallback = intArg(arguments, 2);
  zolv::Instruct request;
  req::kGetPrivateProfileInt.write(&request, textArg(arguments, 0), textArg(arguments, 1), fallback,
                                   textArg(arguments, 3));
  int value = 0;
  result = CefV8Value::CreateInt(pagebridge::replyInt(callHost(browser_, &request), &value) ? value : fallback);
}

void NativeappHandler::getPrivateProfileString(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  req::kGetPrivateProfileString.write(&request, textArg(arguments, 0), textArg(arguments, 1), textArg(arguments, 2),
                                      textArg(arguments, 3));
  result = textCall(&request, textArg(arguments, 2));
}

void NativeappHandler::setProfile(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  req::kSetProfile.write(&request, textArg(arguments, 0), textArg(arguments, 1));
  result = command(&request);
}

void NativeappHandler::getProfile(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  zolv::Instruct request;
  req::kGetProfile.write(&request, textArg(arguments, 0));
  result = textCall(&request);
}

// ---- shared by the two-way members

CefRefPtr<CefV8Value> NativeappHandler::command(zolv::Instruct* request) {
  // The reply's values are not read: 1 means that callHost returned a reply, 0 that it did not. An
  // outcome the host puts inside its reply does not show in this number.
  return CefV8Value::CreateInt(callHost(browser_, request) ? 1 : 0);
}

CefRefPtr<CefV8Value> NativeappHandler::textCall(zolv::Instruct* request, const zolv::wstring16& fallback) {
  zolv::wstring16 value;
  // The reply is read into value before the choice is made, and whatever a failed read left there
  // is dropped in favour of the fallback.
  return text(pagebridge::replyText(callHost(browser_, request), &value) ? value : fallback);
}

// The window parameters, a JSON text, go as UTF-8 bytes.
CefRefPtr<CefV8Value> NativeappHandler::windowCreation(const WindowCreation& layout, const CefV8ValueList& arguments) {
  zolv::Instruct request;
  layout.write(&request, utf8Arg(arguments, 0));
  return command(&request);
}

// ---- answered in the page process

void NativeappHandler::addFrameStateChanged(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  const std::string name = utf8Arg(arguments, 0);
  // A watch is the browser id, the path of the calling frame and the hash of a child's name.
  // MyLoaderHandler builds the same three values from the child's side, using the path of its
  // parent. If a frame watches "list", only a direct child recorded under that name matches, not a
  // deeper one. A change to the path or the hash must be made on both sides, or events stop
  // arriving.
  result = okInt(frameLoadWatches.addWatch(browser_->GetIdentifier(), framePath(frame_), zolv::nameHash(name)));
}

void NativeappHandler::removeFrameStateChanged(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& result) {
  const std::string name = utf8Arg(arguments, 0);
  // Has to form the same three values as addFrameStateChanged, so a watch is removed from the
  // frame that added it and with the same name.
  result = okInt(frameLoadWatches.removeWatch(browser_->GetIdentifier(), framePath(frame_), zolv::nameHash(name)));
}

// Needs no host call, so it answers at once and cannot fail on a lost reply.
void NativeappHandler::queryProduct(const CefV8ValueList&, CefRefPtr<CefV8Value>& result) {
  result = CefV8Value::CreateString(kProductName);
}
