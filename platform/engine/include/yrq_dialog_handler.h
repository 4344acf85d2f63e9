// File dialogs (UI thread).
#pragma once

#include "yrq_browser.h"

class CefFileDialogCallback : public CefBase {
 public:
  virtual void Continue(const std::vector<CefString>& file_paths) = 0;
  virtual void Cancel() = 0;
};

class CefDialogHandler : public CefBase {
 public:
  typedef cef_file_dialog_mode_t FileDialogMode;

  // true: the client answers through the callback; false: the engine's own
  // dialog (the stand-in cancels).
  virtual bool OnFileDialog(CefRefPtr<CefBrowser> browser, FileDialogMode mode, const CefString& title,
                            const CefString& default_file_name, const std::vector<CefString>& accept_types,
                            CefRefPtr<CefFileDialogCallback> callback) {
    return false;
  }
};
