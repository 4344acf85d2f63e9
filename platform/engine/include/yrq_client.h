// The host-side client of a browser. Getters give empty handlers by default, so
// the engine's default behaviour applies.
#pragma once

#include "yrq_context_menu_handler.h"
#include "yrq_dialog_handler.h"
#include "yrq_display_handler.h"
#include "yrq_download_handler.h"
#include "yrq_drag_handler.h"
#include "yrq_focus_handler.h"
#include "yrq_geolocation_handler.h"
#include "yrq_jsdialog_handler.h"
#include "yrq_keyboard_handler.h"
#include "yrq_life_span_handler.h"
#include "yrq_load_handler.h"
#include "yrq_render_handler.h"
#include "yrq_request_handler.h"

class CefClient : public CefBase {
 public:
  virtual CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() { return nullptr; }
  virtual CefRefPtr<CefDialogHandler> GetDialogHandler() { return nullptr; }
  virtual CefRefPtr<CefDisplayHandler> GetDisplayHandler() { return nullptr; }
  virtual CefRefPtr<CefDownloadHandler> GetDownloadHandler() { return nullptr; }
  virtual CefRefPtr<CefDragHandler> GetDragHandler() { return nullptr; }
  virtual CefRefPtr<CefFocusHandler> GetFocusHandler() { return nullptr; }
  virtual CefRefPtr<CefGeolocationHandler> GetGeolocationHandler() { return nullptr; }
  virtual CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() { return nullptr; }
  virtual CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() { return nullptr; }
  virtual CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() { return nullptr; }
  virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
  virtual CefRefPtr<CefRenderHandler> GetRenderHandler() { return nullptr; }
  virtual CefRefPtr<CefRequestHandler> GetRequestHandler() { return nullptr; }
  // UI thread: a message from the page side. true when handled.
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                        CefRefPtr<CefProcessMessage> message) {
    return false;
  }

  // Engine additions. A stock engine never calls the three hooks.
  virtual void OnEngineEvent() {}
  virtual bool OnProcessMessageRequest(CefRefPtr<CefBrowser> browser, int source_process,
                                       CefRefPtr<CefProcessMessage> message, CefRefPtr<CefListValue> reply,
                                       bool& handled) {
    return false;
  }
  virtual bool OnProcessMessageReply(CefRefPtr<CefBrowser> browser, int source_process, int request_id, bool success,
                                     CefRefPtr<CefListValue> reply) {
    return false;
  }
  virtual bool OnProcessMessageNotice(CefRefPtr<CefBrowser> browser, int source_process, int notice) { return false; }
};
