#pragma once
// The interface of Tessark.dll as a host sees it (a C++ header: the tables carry
// std::wstring and bool).
//
// Exports: plain (undecorated) names, caller-cleans-up (__cdecl). Numbers, flags and
// window handles go by reference except where a declaration below takes them by value.
// Host-table entries: standard Windows calling convention (__stdcall).
//
// Toolchain: the request values that table entries receive are std::wstring objects of
// the library's own toolchain (mingw-w64 GCC, libstdc++, 32-bit). A host that reads them
// must be built with the same toolchain so that it shares that string layout.
//
// Start-up contract of every process: the host executable, and the page-process
// executable named to InitLibrary, call a start function before anything else of the
// library; a result of 0 or more means the process was an engine sub-process that has
// finished, and it ends with that value.
#include <windows.h>

#include <string>

// The host's wide string object (the platform's CStringW: one pointer to its characters).
namespace atl {
class CStringW;
}

#ifdef __cplusplus
extern "C" {
#endif

// Results of the start functions below 0.
enum {
  TESSARK_HOST_STARTED = -1,       // host process, engine initialised
  TESSARK_ENGINE_INIT_FAILED = -2  // host process, the engine refused to start
};

// Host tables. Entries whose result the library ignores are declared returning int.
// Every entry is called on the engine's UI thread (the thread that called the
// start function). Pointer arguments point at the library's variables and are valid only
// during the call; texts the host returns are copied at once and never freed.
struct WindowCallbacks {
  void(__stdcall* closeWindow)(HWND window);
  int(__stdcall* setWindowPos)(HWND window, int v0, int v1, int v2, int v3, int v4, int v5);
  int(__stdcall* createWindow)(HWND window, int x, int y, int width, int height, int min_cx, int min_cy, int max_cx,
                               int max_cy, const std::wstring* skin, int alpha, unsigned ulStyle, bool trans,
                               unsigned extra);
  int(__stdcall* createModalWindow)(HWND window, int x, int y, int width, int height, int min_cx, int min_cy,
                                    int max_cx, int max_cy, const std::wstring* skin, int alpha, unsigned ulStyle,
                                    bool trans, unsigned extra);
  int(__stdcall* createModalWindow2)(HWND window, int x, int y, int width, int height, int min_cx, int min_cy,
                                     int max_cx, int max_cy, const std::wstring* skin, int alpha, unsigned ulStyle,
                                     bool trans, unsigned extra, unsigned parentSign);
  const wchar_t*(__stdcall* invokeMethod)(HWND window, const std::wstring* s0, const std::wstring* s1,
                                          const std::wstring* s2, int i3);
  const wchar_t*(__stdcall* crossInvokeWebMethod)(HWND window, int i0, const std::wstring* s1, const std::wstring* s2,
                                                  const std::wstring* s3, bool b4);
  const wchar_t*(__stdcall* crossInvokeWebMethod2)(HWND window, int i0, const std::wstring* s1, const std::wstring* s2,
                                                   const std::wstring* s3, const std::wstring* s4, bool b5);
  const wchar_t*(__stdcall* winProty)(HWND window);
  const wchar_t*(__stdcall* getSoftwareAttribute)(int which);
  void(__stdcall* onMainFrameLoaded)(HWND* window);
  void(__stdcall* onFrameLoaded)(HWND* window, const wchar_t* url, const wchar_t* frameName);
  void(__stdcall* onPopup)(HWND* window, const wchar_t* targetUrl, const wchar_t* frameName);
  bool(__stdcall* onContextMenuCommand)(HWND* window, int* commandId);
  // Null or empty: no script.
  const wchar_t*(__stdcall* getInjectJS)(HWND* window, const wchar_t* url, const wchar_t* frameName);
};

// Every entry but the first takes the address of the browser id first.
struct EchoCallbacks {
  void(__stdcall* onBrowserCreated)(HWND* parent, HWND* browserWindow, int* hostValue, int* browserId);
  void(__stdcall* onPopup)(int* browserId, const wchar_t* targetUrl, const wchar_t* alwaysNull);
  void(__stdcall* onLoadingStateChange)(int* browserId, bool* isLoading, bool* canGoBack, bool* canGoForward);
  void(__stdcall* onAddressChange)(int* browserId, const wchar_t* url);
  void(__stdcall* onTitleChange)(int* browserId, const wchar_t* title);
  // *cancel is false on entry; the host sets it to true to cancel the navigation.
  void(__stdcall* onBeforeBrowse)(int* browserId, const wchar_t* url, bool* cancel);
  void(__stdcall* onMainFrameLoaded)(int* browserId);
  const wchar_t*(__stdcall* invokeMethod)(int* browserId, const std::wstring* s0, const std::wstring* s1,
                                          const std::wstring* s2, int i3);
  const wchar_t*(__stdcall* getInjectJS)(int* browserId, const wchar_t* url, const wchar_t* frameName);
  // While this table is set the library continues no download itself.
  void(__stdcall* onBeforeDownload)(int* browserId, const wchar_t* url, const wchar_t* suggestedName);
  int(__stdcall* asyncCallMethod)(int* browserId, const std::wstring* s0, const std::wstring* s1,
                                  const std::wstring* s2, int i3);
  void(__stdcall* onPluginCrashed)(int* browserId, const wchar_t* pluginPath);
  void(__stdcall* onBrowserClosed)(int* browserId);
};

// Start functions: the execute-process result when it is 0 or more (end the process with
// it); below 0 in the host process (TESSARK_HOST_STARTED or TESSARK_ENGINE_INIT_FAILED).
// While the engine runs, a further start changes nothing and answers
// TESSARK_ENGINE_INIT_FAILED (InitCef: 0).
// InitLibrary: single-process unless `pageProcessFile` names an existing file (a relative
// name inside the library's folder, an absolute one as given); null or empty: none.
int __cdecl InitLibrary(HINSTANCE instance, const wchar_t* pageProcessFile);
// Settings from the host's command line ("cache-path", "off-screen-rendering-enabled");
// the engine starts the host's own executable for its page processes.
int __cdecl InitBrowser(HINSTANCE instance);
// The stand-alone shell: starts the engine (page processes: "render.exe" next to the
// executable; cache: "cache" next to it), shows one view of the "url" switch (else
// about:blank) in a 1024x768 window at (300, 80), runs the loop until that view closes and
// shuts the engine down. Both arguments are ignored. The execute-process result when it is
// 0 or more, else 0.
int __cdecl InitCef(int, int);

// On the thread that called the start function. Each does nothing before a successful
// start or after the shut-down.
void __cdecl RunLoop(void);
void __cdecl QuitLoop(void);  // any thread
// Shuts the engine down (once); exported as "FreeLibrary" and unloads nothing. Declared
// under another name because <windows.h> owns FreeLibrary.
#if defined(TESSARK_BUILDING)
void __cdecl TessarkFreeLibrary(void);
#elif defined(__GNUC__)
void __cdecl TessarkFreeLibrary(void) __asm__("_FreeLibrary");
#endif
// (Other compilers: GetProcAddress(module, "FreeLibrary").)
int __cdecl UnInitBrowser(void);  // always 0

// The library keeps only the address and reads it at every use; null switches it off.
void __cdecl InitVorn(WindowCallbacks* callbacks);
void __cdecl InitEchoFn(EchoCallbacks* callbacks);

// Always 0 (no sandbox); exported on behalf of the sandbox.
int __cdecl IsSandboxedProcess(void);

// Web views: frameless top-level windows showing a windowless browser. Host's UI thread
// (ClearBrowserData: any thread). A window that is not a view is ignored.
// Gives the view window at once (not shown; the host shows, moves and sizes it); its
// browser follows asynchronously (EchoCallbacks::onBrowserCreated). url null: empty.
// alpha: whole-window alpha of a transparent view (low 8 bits). transparent: a layered
// window painted with the page's per-pixel alpha; otherwise an opaque window.
HWND __cdecl CreateWebView(const int& x, const int& y, const int& width, const int& height, const wchar_t* url,
                           const int& alpha, const bool& showInTaskbar, const bool& transparent);
// Closes the view's browser; the window goes when the engine reports the close. The last
// browser to close ends RunLoop.
void __cdecl CloseWebview(const HWND& view);
void __cdecl CloseAllWebView(void);
// Sends a focus (true) or blur (false) event to the view's browser.
void __cdecl SetFouceWebView(const HWND& view, const bool& focus);
// Clears browsing data through the first view (lowest window handle); `what` goes to the
// engine unchanged.
void __cdecl ClearBrowserData(int what);
// Registers a plug-in path with the view's browser; always true.
bool __cdecl RegPlugin(const HWND& view, const wchar_t* path, bool flag);
// GlobalFree; true when the block was released.
bool __cdecl freeMem(void* block);

// Web controls: a child browser that fills a window of the host, named by that window in
// every export. Host's UI thread; the host window must belong to it. A window without a
// control is ignored (false where there is a result).
// The browser follows asynchronously (EchoCallbacks::onBrowserCreated with its window).
// url null: empty. cookieFolder null or empty: the engine's global cookie store;
// otherwise the folder's own store, shared by every control with the same folder text
// (session cookies are not kept in the folder).
void __cdecl CreateWebControl(const HWND& host, const wchar_t* url, const wchar_t* cookieFolder);
// True when the control was asked to close (now or by CloseAllWebView) and has left the
// registry; the window's own procedure then gets its messages directly again.
bool __cdecl CloseWebControl(const HWND& host);
// Each answers whether the window has a control; a control whose browser does not
// exist (yet) does nothing. url must not be null.
bool __cdecl LoadUrl(const HWND& host, const wchar_t* url);
bool __cdecl GoBack(const HWND& host);
bool __cdecl GoForward(const HWND& host);
bool __cdecl Reload(const HWND& host);
bool __cdecl ReloadIgnoreCache(const HWND& host);
bool __cdecl Stop(const HWND& host);
bool __cdecl IsAudioMuted(const HWND& host);
void __cdecl SetAudioMuted(const HWND& host, const bool& mute);
// One-way call of the page's invokeMethod (texts UTF-8; frameName null: the main frame);
// true when the control has a browser and the call was handed on.
bool __cdecl asyncInvokedJSMethod(const HWND& host, const char* module, const char* method, const char* params,
                                  const char* frameName, bool flag);
// Scales the speed of the page process's clocks.
void __cdecl AdjustRenderSpeed(const HWND& host, const double& factor);
// A click of a mouse-button message (WM_LBUTTONDOWN ... WM_MBUTTONUP; others give a
// left release) at x = the low 16 bits of b and y = the high 16 bits of a: pass the
// packed point (as in a mouse message's lParam) in both.
void __cdecl SendMouseClickEvent(const HWND& host, const UINT& message, const DWORD& a, const DWORD& b);
// Calls into the page of a view; they wait for the page's answer (pages' requests are
// served meanwhile) and answer its success flag, false for a window that is no view, a
// view whose page has not registered yet or a call that got no answer. Texts are UTF-8;
// a null frame name means the main frame. The page's text answer replaces *result (null:
// not kept).
// <function>('<argument>'): the result when it is a string.
bool __cdecl callJSMethod(const HWND& view, const char* function, const char* argument, const char* frameName,
                          atl::CStringW* result);
// The page's window.invokeMethod(module, method, params, flag): its result as text.
bool __cdecl invokedJSMethod(const HWND& view, const char* module, const char* method, const char* params,
                             atl::CStringW* result, const char* frameName, bool flag);
// The "data-nc" attribute of the element under a client point of the view, copied into
// out (cut to outChars - 1 characters and a zero; empty when the page has none or did not
// answer). False for a window that is no view or outChars below 1. The fourth argument
// is not used.
bool __cdecl QueryNodeAttrib(const HWND& view, const int& x, const int& y, const int& unused, wchar_t* out,
                             const int& outChars);

#ifdef __cplusplus
}
#endif

static_assert(sizeof(void*) == 4, "Tessark.dll is a 32-bit library");
static_assert(sizeof(WindowCallbacks) == 15 * 4, "WindowCallbacks holds 15 entries");
static_assert(sizeof(EchoCallbacks) == 13 * 4, "EchoCallbacks holds 13 entries");
