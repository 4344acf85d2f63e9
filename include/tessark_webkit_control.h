#pragma once
// wrapVorn::CWebkitControl, the class Tessark.dll exports for hosts built with the
// platform's own compiler (the Microsoft C++ ABI, 32-bit): its members are exported under
// that compiler's decorated names with its member calling convention (thiscall), and the
// object is 8 bytes (the table of virtual functions, then one pointer), so the host may
// keep it on its stack or allocate it with new.
//
// A windowed browser that fills `parent`: AttachHwnd asks the engine for it (the window
// arrives later, in EchoCallbacks::onBrowserCreated); call handle_size from the parent's
// WM_SIZE and handle_SetForce to give it the keyboard focus. Copies share one browser
// part, which goes with the last copy; the browser itself stays open until its parent
// window is destroyed. Call the members on the thread that started the engine.
//
// `delete` of an object made with new frees it with HeapFree on the process heap, which
// is where that compiler's current runtime allocates.
//
// Define TESSARK_OWN_HWND when HWND is declared already (as `struct HWND__*`) and
// <windows.h> is not available.
#if !defined(_MSC_VER)
#error "wrapVorn::CWebkitControl is exported for the Microsoft C++ ABI only"
#endif

#if !defined(TESSARK_OWN_HWND)
#include <windows.h>
#endif

namespace wrapVorn {

class CChromeiumBrowserControl;

class __declspec(dllimport) CWebkitControl {
 public:
  CWebkitControl();
  // Copies share the other's browser part.
  CWebkitControl(const CWebkitControl& other);
  CWebkitControl& operator=(const CWebkitControl& other);
  virtual ~CWebkitControl();

  // Null when parent is no window; otherwise null as well in practice (the browser is
  // created asynchronously). A second call makes a second browser, which the other
  // members then act on.
  HWND AttachHwnd(HWND parent, const wchar_t* url);
  // Moves the browser's window to the parent's client rectangle.
  void handle_size(HWND parent);
  void handle_SetForce();

 private:
  CChromeiumBrowserControl* impl;
};

}  // namespace wrapVorn
