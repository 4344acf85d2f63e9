#pragma once
// The browser part of the exported class wrapVorn::CWebkitControl, and the 8-byte object
// that the host lays out for that class. The host calls the class on its UI thread (the
// thread that started the engine).
#include <windows.h>

#include <cstddef>
#include <new>

#include "webcontrol/chromeium_browser_control.h"

namespace wrapVorn {

// One windowed browser that fills a parent window of the host: a web control's browser
// part without cookie folder, registry entry or window procedure. Shared by every copy of
// the host's object that refers to it; the last release destroys it. Lives on the
// process heap, like the host objects that refer to it.
class CChromeiumBrowserControl {
 public:
  // Null when the heap has no room (no exception reaches the host).
  static CChromeiumBrowserControl* create();

  // Any thread.
  void addRef();
  void release();

  // UI thread. Null when parent is not a window, else the browser's window when the
  // engine has already reported it (in practice null: the host hears of the window in
  // EchoCallbacks::onBrowserCreated). A handler of an earlier attach is released; its
  // browser stays open.
  HWND attach(HWND parent, const wchar_t* url);
  // Moves the browser's window to the parent's client rectangle; nothing before the
  // engine has reported the browser.
  void resize(HWND parent);
  // Keyboard focus to the browser (posted to the UI thread from any other).
  void setFocus();

  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* block) noexcept;

 protected:
  virtual ~CChromeiumBrowserControl() {}

 private:
  CChromeiumBrowserControl() {}

  // Its client is empty until attach; each attach makes a new one.
  CefRefPtr<ChromeiumBrowserControl> part{new (std::nothrow) ChromeiumBrowserControl};
  volatile LONG refs_ = 1;  // host objects that refer to this one
};

// The host's object, as the platform compiler lays out a class whose only virtual
// function is its destructor: the table of virtual functions, then the one field.
struct CWebkitControl {
  const void* const* vftable;
  CChromeiumBrowserControl* impl;  // null when its allocation failed
};

static_assert(sizeof(CWebkitControl) == 8, "hosts allocate the object with 8 bytes");
static_assert(offsetof(CWebkitControl, impl) == 4, "impl follows the table pointer");

}  // namespace wrapVorn
