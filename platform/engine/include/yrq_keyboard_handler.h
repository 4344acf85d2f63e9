// Keyboard events before and after the page (UI thread).
#pragma once

#include "yrq_browser.h"

class CefKeyboardHandler : public CefBase {
 public:
  // true: the event is consumed and does not reach the page. Set
  // *is_keyboard_shortcut to get the event in OnKeyEvent after the page.
  virtual bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle os_event,
                             bool* is_keyboard_shortcut) {
    return false;
  }
  // After the page did not handle it.
  virtual bool OnKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle os_event) {
    return false;
  }
};
