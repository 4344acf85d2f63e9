// alert, confirm, prompt and before-unload dialogs (UI thread).
#pragma once

#include "yrq_browser.h"

class CefJSDialogCallback : public CefBase {
 public:
  virtual void Continue(bool success, const CefString& user_input) = 0;
};

class CefJSDialogHandler : public CefBase {
 public:
  typedef cef_jsdialog_type_t JSDialogType;

  // true: the client answers through the callback; false with suppress_message:
  // the dialog is dismissed at once (failure); false otherwise: the engine's own
  // dialog (the stand-in answers success with the default text).
  virtual bool OnJSDialog(CefRefPtr<CefBrowser> browser, const CefString& origin_url, const CefString& accept_lang,
                          JSDialogType dialog_type, const CefString& message_text, const CefString& default_prompt_text,
                          CefRefPtr<CefJSDialogCallback> callback, bool& suppress_message) {
    return false;
  }
  virtual bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser> browser, const CefString& message_text, bool is_reload,
                                    CefRefPtr<CefJSDialogCallback> callback) {
    return false;
  }
  virtual void OnResetDialogState(CefRefPtr<CefBrowser> browser) {}
  virtual void OnDialogClosed(CefRefPtr<CefBrowser> browser) {}
};
