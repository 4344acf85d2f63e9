#pragma once
// The endpoints that answer the engine's added process-message hooks. Each keeps a
// table of handlers keyed by the name hash of "rsp_" + the message name. Tables are
// filled when the endpoint is built and only read afterwards: dispatch takes no lock and
// runs on whichever engine thread delivers the hook.
#include <atomic>
#include <cstdint>

#include <boost/function.hpp>

#include "ipc/wire/name_table.h"
#include "yrq_app.h"
#include "yrq_browser.h"
#include "yrq_process_message.h"
#include "yrq_values.h"

class Bridage {
 public:
  // (application object, browser, message, reply list, handled). The host side passes an
  // empty application object.
  typedef boost::function<bool(CefRefPtr<CefApp>, CefRefPtr<CefBrowser>, CefRefPtr<CefProcessMessage>,
                               CefRefPtr<CefListValue>, bool&)>
      Handler;

  virtual ~Bridage();

  // The bridge's own request sending through the engine's added hook; nothing sends.
  virtual bool sendRequest(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message) = 0;
  // True when a handler is registered for the message's name (whatever it answers).
  virtual bool dispatchRequest(CefRefPtr<CefApp> app, CefRefPtr<CefBrowser> browser,
                               CefRefPtr<CefProcessMessage> message, CefRefPtr<CefListValue> replyList, bool& handled);
  // The bridge never has a request outstanding: every reply answers false.
  virtual bool dispatchReply(CefRefPtr<CefBrowser> browser, int requestId, bool flag,
                             CefRefPtr<CefListValue> replyList);

 protected:
  // A hash already present keeps its first handler.
  void registerBridgeHandler(const char* key, Handler handler);

 private:
  zolv::NameTable<Handler> handlers_;
};

// Page process: answers the render delegate's hooks.
class BridageHost : public Bridage {
 public:
  BridageHost();
  ~BridageHost() override;
  bool sendRequest(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message) override;

 private:
  void registerHandlers();
};

// Host: answers the browser client's hooks that its message router declined.
class BridageRender : public Bridage {
 public:
  // Whether a window message of the browser may make a window; the host's start
  // functions install it. Without one no window message is served.
  using WindowPolicy = bool (*)(int32_t browserId);

  BridageRender();
  ~BridageRender() override;
  bool sendRequest(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message) override;
  void setWindowPolicy(WindowPolicy policy);

 private:
  void registerHandler();
};

extern BridageHost bridageHost;
extern BridageRender bridageRender;
