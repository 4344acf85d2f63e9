#include "pagebridge/frame_state_event.h"

#include <boost/format.hpp>

#include "yrq_v8.h"

namespace {

// Evaluated as script: the page's function receives an object, not a text.
const char kEventScript[] = "_onFrameStateChanged(%1%)";

}  // namespace

bool notifyFrameState(CefRefPtr<CefFrame> watching, const std::string& frameName, const std::string& url, int state,
                      bool resloaded) {
  const std::string script =
      (boost::format(kEventScript) % writeFrameStateEvent(frameName, url, state, resloaded)).str();
  CefRefPtr<CefV8Context> context = watching ? watching->GetV8Context() : nullptr;
  if (!context) return false;
  CefRefPtr<CefV8Value> value;
  CefRefPtr<CefV8Exception> exception;
  return context->Eval(CefString(script), value, exception);
}
