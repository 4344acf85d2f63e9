#pragma once
// One message of a view window as the window procedure's handlers see it. UI thread;
// lives for the length of one message.
#include <windows.h>

#include "webview/osr_window.h"

struct ViewMessage {
  HWND window;
  // Absent while the window is being made and after WM_DESTROY. Held for the message:
  // a two-way call inside it may serve a request that destroys the window.
  CefRefPtr<OSRWindow> view;
  // Absent until the engine has reported the view's browser, and again after it closed.
  CefRefPtr<CefBrowserHost> host;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// True for the mouse messages it forwards; they then get default processing.
bool handleMouseMessage(const ViewMessage& m);
// The closing sequence of WM_CLOSE; default processing then destroys the window.
void closeViewFromWindow(const ViewMessage& m);
