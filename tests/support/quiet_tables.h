#pragma once
// Host tables whose every entry does nothing and answers empty, for test hosts that set
// only the entries they watch: the library calls every entry of a table that is set.
#include <string>

#include "tessark.h"

namespace tessark_test {
namespace quiet {

inline void __stdcall closeWindow(HWND) {}
inline int __stdcall setWindowPos(HWND, int, int, int, int, int, int) { return 0; }
inline int __stdcall createWindow(HWND, int, int, int, int, int, int, int, int, const std::wstring*, int, unsigned,
                                  bool, unsigned) {
  return 0;
}
inline int __stdcall createModalWindow2(HWND, int, int, int, int, int, int, int, int, const std::wstring*, int,
                                        unsigned, bool, unsigned, unsigned) {
  return 0;
}
inline const wchar_t* __stdcall viewInvokeMethod(HWND, const std::wstring*, const std::wstring*, const std::wstring*,
                                                 int) {
  return L"";
}
inline const wchar_t* __stdcall crossInvoke(HWND, int, const std::wstring*, const std::wstring*, const std::wstring*,
                                            bool) {
  return L"";
}
inline const wchar_t* __stdcall crossInvoke2(HWND, int, const std::wstring*, const std::wstring*, const std::wstring*,
                                             const std::wstring*, bool) {
  return L"";
}
inline const wchar_t* __stdcall viewText(HWND) { return L""; }
inline const wchar_t* __stdcall softwareAttribute(int) { return L""; }
inline void __stdcall viewEvent(HWND*) {}
inline void __stdcall viewFrameEvent(HWND*, const wchar_t*, const wchar_t*) {}
inline bool __stdcall contextMenuCommand(HWND*, int*) { return false; }
inline const wchar_t* __stdcall viewInjectJS(HWND*, const wchar_t*, const wchar_t*) { return nullptr; }

inline void __stdcall browserCreated(HWND*, HWND*, int*, int*) {}
inline void __stdcall browserTexts(int*, const wchar_t*, const wchar_t*) {}
inline void __stdcall loadingStateChange(int*, bool*, bool*, bool*) {}
inline void __stdcall browserText(int*, const wchar_t*) {}
inline void __stdcall beforeBrowse(int*, const wchar_t*, bool*) {}
inline void __stdcall browserEvent(int*) {}
inline const wchar_t* __stdcall browserInvokeMethod(int*, const std::wstring*, const std::wstring*, const std::wstring*,
                                                    int) {
  return L"";
}
inline const wchar_t* __stdcall browserInjectJS(int*, const wchar_t*, const wchar_t*) { return nullptr; }
inline int __stdcall asyncCallMethod(int*, const std::wstring*, const std::wstring*, const std::wstring*, int) {
  return 0;
}

}  // namespace quiet

inline WindowCallbacks quietWindowCallbacks() {
  using namespace quiet;
  return {closeWindow,      setWindowPos,   createWindow,   createWindow,       createModalWindow2,
          viewInvokeMethod, crossInvoke,    crossInvoke2,   viewText,           softwareAttribute,
          viewEvent,        viewFrameEvent, viewFrameEvent, contextMenuCommand, viewInjectJS};
}

inline EchoCallbacks quietEchoCallbacks() {
  using namespace quiet;
  return {browserCreated,  browserTexts, loadingStateChange,  browserText,     browserText,
          beforeBrowse,    browserEvent, browserInvokeMethod, browserInjectJS, browserTexts,
          asyncCallMethod, browserText,  browserEvent};
}

}  // namespace tessark_test
