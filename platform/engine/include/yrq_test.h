// The stand-in engine's own test interface (not part of the engine's names): a log
// of the calls made into the engine, the state it keeps, and triggers for what only
// the system could cause. Per process.
#pragma once

#include <string>
#include <vector>

#include "yrq_export.h"
#include "yrq_types.h"

struct YrqCall {
  std::string name;  // e.g. "CefBrowserHost::WasResized"
  std::string args;  // arguments as text, comma separated
  int thread;        // CefThreadId of the calling thread, -1 for a thread the engine does not own
};

// Every logged call since the last clear, oldest first.
YRQ_EXPORT std::vector<YrqCall> YrqTestCalls();
YRQ_EXPORT void YrqTestClearCalls();
// Calls named `name` since the last clear.
YRQ_EXPORT std::vector<YrqCall> YrqTestCallsNamed(const std::string& name);

// The engine thread the caller runs on, -1 for none.
YRQ_EXPORT int YrqTestCurrentThread();
// Engine threads running in this process (UI excluded: it is the host's own thread).
YRQ_EXPORT int YrqTestEngineThreadCount();
// Page processes the host has started that are still running.
YRQ_EXPORT int YrqTestPageProcessCount();
// Process id of the page process serving a browser (0 in single-process mode or
// for an unknown browser).
YRQ_EXPORT unsigned long YrqTestPageProcessId(int browser_id);
// Ends a browser's page process as a crash would (TerminateProcess); the host then
// reports OnRenderProcessTerminated. false when there is no such process.
YRQ_EXPORT bool YrqTestKillPageProcess(int browser_id);
// Exit code of the ended page process that served a browser, -1 while it runs
// or when unknown.
YRQ_EXPORT long YrqTestPageProcessExitCode(int browser_id);
// What CefBrowserHost::GetHostValue answers for a browser of this process; 0 for an
// unknown browser.
YRQ_EXPORT int YrqTestHostValue(int browser_id);
// Loading the address "about:crash" in a browser makes its page process die with
// an access violation (in single-process mode it loads as an empty page).

// The context menu a right click opened in a browser and the client left items in,
// as "command id:label" (separators left out); empty when none is open.
YRQ_EXPORT std::vector<std::string> YrqTestContextMenuItems(int browser_id);
// UI thread: chooses an item of the open menu as the user would (OnContextMenuCommand,
// the engine's own command when the client did not handle it, OnContextMenuDismissed).
// false without an open menu or an enabled item of that id.
YRQ_EXPORT bool YrqTestChooseContextMenuItem(int browser_id, int command_id);
// A plug-in of the browser crashed: OnPluginCrashed on the UI thread. false for an
// unknown browser.
YRQ_EXPORT bool YrqTestCrashPlugin(int browser_id, const std::string& plugin_path);

// UI thread: a drag from outside (a link and/or a file) enters the browser with the
// allowed operations `mask` (cef_drag_operations_mask_t): OnDragEnter of the client's
// drag handler. Gives the operations the browser takes (0: the client cancelled),
// -1 for an unknown browser or off the UI thread.
YRQ_EXPORT int YrqTestDragEnter(int browser_id, const std::string& link_url, const std::string& file_path, int mask);

// UI thread: a popup widget of a windowless browser opens at `rect` (view
// coordinates: OnPopupShow(true), then OnPopupSize) or closes (OnPopupShow(false)).
// false for an unknown, closed or windowed browser, or off the UI thread.
YRQ_EXPORT bool YrqTestPopupWidget(int browser_id, bool show, const CefRect& rect);

// Schemes registered with CefRegisterSchemeHandlerFactory, as "scheme" or
// "scheme://domain".
YRQ_EXPORT std::vector<std::string> YrqTestRegisteredSchemes();
// Custom schemes added through OnRegisterCustomSchemes in this process.
YRQ_EXPORT std::vector<std::string> YrqTestCustomSchemes();

// The settings of the last CefInitialize in this process (default values before one).
YRQ_EXPORT CefSettings YrqTestInitSettings();
