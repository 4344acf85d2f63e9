// Every entry runs on the host's main thread (the engine's UI thread). Texts returned to
// the library are copied at once, so one answer buffer per table is enough.
#include "host_tables.h"

#include "control_window.h"
#include "sample_state.h"

namespace sample {
namespace {

std::wstring viewAnswer, controlAnswer;

// The returned pointer is good only until the next answer goes into the same buffer, so two texts
// from one table can't be held at once.
const wchar_t* answer(std::wstring& buffer, const std::wstring& text) {
  buffer = text;
  return buffer.c_str();
}

// Turns a null string pointer into an empty string, so the callbacks can compare and log arguments
// without checking each one.
std::wstring text(const std::wstring* s) { return s ? *s : std::wstring(); }

// --- WindowCallbacks: requests and events of the web view's page ---

void __stdcall closeWindow(HWND window) {
  log(L"the page asked to close its window; closing every browser");
  (void)window;
  CloseAllWebView();  // web controls first, then views; the loop ends with the last one
}

int __stdcall setWindowPos(HWND window, int after, int x, int y, int cx, int cy, int flags) {
  // The insert-after handle arrives as an int and is widened with its sign, so -1 becomes
  // HWND_TOPMOST on 64-bit builds too. SWP_NOACTIVATE is added to the page's own flags so that
  // moving the window doesn't activate it.
  SetWindowPos(window, reinterpret_cast<HWND>(static_cast<INT_PTR>(after)), x, y, cx, cy,
               static_cast<UINT>(flags) | SWP_NOACTIVATE);
  return 0;
}

int __stdcall createWindow(HWND, int x, int y, int width, int height, int, int, int, int, const std::wstring* skin, int,
                           unsigned, bool, unsigned) {
  log(L"the page asked for a window " + std::to_wstring(width) + L"x" + std::to_wstring(height) + L" at " +
      std::to_wstring(x) + L"," + std::to_wstring(y) + L" with skin '" + text(skin) + L"'");
  return 0;
}

int __stdcall createModalWindow(HWND window, int x, int y, int width, int height, int a, int b, int c, int d,
                                const std::wstring* skin, int alpha, unsigned style, bool trans, unsigned extra) {
  return createWindow(window, x, y, width, height, a, b, c, d, skin, alpha, style, trans, extra);
}

int __stdcall createModalWindow2(HWND window, int x, int y, int width, int height, int a, int b, int c, int d,
                                 const std::wstring* skin, int alpha, unsigned style, bool trans, unsigned extra,
                                 unsigned) {
  return createWindow(window, x, y, width, height, a, b, c, d, skin, alpha, style, trans, extra);
}

// nativeapp.invokeMethod('sample', method, params, 0) of the view's page.
const wchar_t* __stdcall viewInvokeMethod(HWND, const std::wstring* module, const std::wstring* method,
                                          const std::wstring* params, int) {
  // The method name alone selects the branch; the module is only logged. Each branch updates the
  // state the driver polls and answers through the view's buffer, and an unknown method gets an
  // empty text.
  State& s = state();
  const std::wstring m = text(method), p = text(params);
  log(L"view page: " + text(module) + L"." + m + L"('" + p + L"')");
  if (m == L"profileFile") return answer(viewAnswer, s.dataFolder + L"sample.ini");
  if (m == L"ready") {
    // A new "ready" replaces the earlier pairs. The driver takes its click points from here under
    // keys such as "greet.at" and "close.at".
    s.viewReady = parsePairs(p);
    return answer(viewAnswer, L"ok");
  }
  if (m == L"greet") {
    // Counted before the answer is built, so with a count of 0 and the parameter "hi" the page
    // gets "hello #1 from the host (hi)".
    ++s.greetings;
    return answer(viewAnswer, L"hello #" + std::to_wstring(s.greetings) + L" from the host (" + p + L")");
  }
  if (m == L"theme") {
    ++s.themeChanges;
    s.lastTheme = p;
    return answer(viewAnswer, L"saved");
  }
  if (m == L"openControl") {
    // Runs inside the page's call: the frame is created and its web control asked for before the
    // page gets its answer.
    openControlWindow();
    return answer(viewAnswer, L"The host opened its web-control window.");
  }
  return answer(viewAnswer, L"");
}

const wchar_t* __stdcall crossInvokeWebMethod(HWND, int, const std::wstring*, const std::wstring*, const std::wstring*,
                                              bool) {
  return answer(viewAnswer, L"");
}

const wchar_t* __stdcall crossInvokeWebMethod2(HWND, int, const std::wstring*, const std::wstring*, const std::wstring*,
                                               const std::wstring*, bool) {
  return answer(viewAnswer, L"");
}

const wchar_t* __stdcall winProty(HWND) { return answer(viewAnswer, L"{\"name\":\"sample\"}"); }

const wchar_t* __stdcall getSoftwareAttribute(int) { return answer(viewAnswer, L"Tessark sample host 1.0"); }

// Half of the driver's first condition; the other half is the page's own "ready" call, and the
// driver waits for both.
void __stdcall viewMainFrameLoaded(HWND*) { state().viewLoaded = true; }

void __stdcall viewFrameLoaded(HWND*, const wchar_t* url, const wchar_t*) {
  // Adding a null pointer to a wstring is undefined, so a missing URL becomes an empty text; the
  // other event callbacks do the same.
  log(std::wstring(L"view loaded ") + (url ? url : L""));
}

void __stdcall viewPopup(HWND*, const wchar_t* url, const wchar_t*) {
  log(std::wstring(L"the view's page asked for a popup of ") + (url ? url : L""));
}

bool __stdcall contextMenuCommand(HWND*, int*) { return false; }

const wchar_t* __stdcall viewInjectJS(HWND*, const wchar_t*, const wchar_t*) { return nullptr; }

// --- EchoCallbacks: browser events, and requests of the web control's page ---

void __stdcall browserCreated(HWND* parent, HWND* window, int*, int* id) {
  State& s = state();
  // Both kinds of browser report here, and the parent window tells them apart. The check for a
  // non-null host matters while no control window exists, when a null parent would otherwise
  // match. The id and window stored here are what later events and the driver's click on the
  // control go by.
  if (s.controlHost && *parent == s.controlHost) {
    s.controlBrowserId = *id;
    s.controlBrowser = *window;
    log(L"web control browser " + std::to_wstring(*id) + L" created");
  } else {
    s.viewBrowserId = *id;
    log(L"view browser " + std::to_wstring(*id) + L" created");
  }
}

void __stdcall echoPopup(int*, const wchar_t* url, const wchar_t*) {
  log(std::wstring(L"the control's page asked for a popup of ") + (url ? url : L""));
}

void __stdcall loadingStateChange(int*, bool*, bool*, bool*) {}
void __stdcall addressChange(int*, const wchar_t*) {}

void __stdcall titleChange(int* id, const wchar_t* title) {
  State& s = state();
  // The view's title changes arrive here too, so the id is compared to keep them off the control's
  // frame.
  if (*id == s.controlBrowserId && s.controlFrame)
    SetWindowTextW(s.controlFrame, (std::wstring(L"Tessark sample: ") + (title ? title : L"")).c_str());
}

void __stdcall beforeBrowse(int*, const wchar_t*, bool*) {}

void __stdcall echoMainFrameLoaded(int* id) {
  // Needs the id that browserCreated stored; a load in the view's browser leaves the flag alone.
  if (*id == state().controlBrowserId) state().controlLoaded = true;
}

// nativeapp.invokeMethod('control', method, params, 0) of the web control's page.
const wchar_t* __stdcall controlInvokeMethod(int*, const std::wstring* module, const std::wstring* method,
                                             const std::wstring* params, int) {
  // The control page's counterpart of viewInvokeMethod, with a buffer of its own so that its
  // answers don't overwrite the view's.
  State& s = state();
  const std::wstring m = text(method), p = text(params);
  log(L"control page: " + text(module) + L"." + m + L"('" + p + L"')");
  if (m == L"ready") {
    s.controlReady = parsePairs(p);
    // Names the same folder that openControlWindow passes to CreateWebControl; the two must change
    // together.
    return answer(controlAnswer, s.dataFolder + L"cookies");
  }
  if (m == L"ping") {
    // The driver's ping step needs this count as well as a one-way note. A ping with "7" is
    // answered "pong 7".
    ++s.pings;
    return answer(controlAnswer, L"pong " + p);
  }
  return answer(controlAnswer, L"");
}

const wchar_t* __stdcall echoInjectJS(int*, const wchar_t*, const wchar_t*) { return nullptr; }

void __stdcall beforeDownload(int*, const wchar_t* url, const wchar_t*) {
  log(std::wstring(L"download refused: ") + (url ? url : L""));
}

// nativeapp.asyncCallMethod of the web control's page: one way, nothing to answer.
int __stdcall controlAsyncCall(int*, const std::wstring* module, const std::wstring* method, const std::wstring* params,
                               int) {
  State& s = state();
  if (text(method) == L"heard")
    s.controlHeard = text(params);
  else
    ++s.asyncNotes;
  log(L"control page (one way): " + text(module) + L"." + text(method) + L"('" + text(params) + L"')");
  return 0;
}

void __stdcall pluginCrashed(int*, const wchar_t*) {}

void __stdcall browserClosed(int* id) { log(L"browser " + std::to_wstring(*id) + L" closed"); }

WindowCallbacks windows = {closeWindow,        setWindowPos,         createWindow,         createModalWindow,
                           createModalWindow2, viewInvokeMethod,     crossInvokeWebMethod, crossInvokeWebMethod2,
                           winProty,           getSoftwareAttribute, viewMainFrameLoaded,  viewFrameLoaded,
                           viewPopup,          contextMenuCommand,   viewInjectJS};

EchoCallbacks echo = {browserCreated,   echoPopup,           loadingStateChange,  addressChange, titleChange,
                      beforeBrowse,     echoMainFrameLoaded, controlInvokeMethod, echoInjectJS,  beforeDownload,
                      controlAsyncCall, pluginCrashed,       browserClosed};

}  // namespace

// Both tables are static objects, so the pointers stay valid while the process runs and the caller
// must not free them.
WindowCallbacks* windowTable() { return &windows; }
EchoCallbacks* echoTable() { return &echo; }

}  // namespace sample
