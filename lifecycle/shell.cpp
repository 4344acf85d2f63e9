// InitCef: a minimal executable's whole use of the library in one call. Starts the engine,
// shows one off-screen view of the start address in a window of its own (not in the view
// registry), runs the loop until that view's browser has closed, and shuts the engine
// down. Everything runs on the calling thread, which is the UI thread for the whole call.
#include <windows.h>
#include <shlwapi.h>

#include "include/tessark.h"
#include "lifecycle/command_line.h"
#include "app/engine_state.h"
#include "lifecycle/engine_start.h"
#include "webview/browser_provider.h"
#include "webview/osr_window.h"
#include "yrq_app.h"

namespace {

const wchar_t kPageProcessFile[] = L"render.exe";
const wchar_t kCacheFolder[] = L"cache";
const wchar_t kShellWindowClass[] = L"clientOSR";
const RECT kShellRect = {300, 80, 1324, 848};  // 1024 x 768

// The folder of the process's executable, no trailing backslash.
std::wstring executableFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  PathRemoveFileSpecW(path);
  return path;
}

std::wstring inFolder(const std::wstring& folder, const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  if (!PathCombineW(path, folder.c_str(), name)) return std::wstring();
  return path;
}

void fillShellSettings(CefSettings& settings) {
  initCommandLine();
  fillSettings(settings);
  settings.multi_threaded_message_loop = 0;
  const std::wstring folder = executableFolder();
  // Named whether or not it is there: without it no page process can start.
  settings.browser_subprocess_path = inFolder(folder, kPageProcessFile);
  settings.cache_path = inFolder(folder, kCacheFolder);
}

}  // namespace

int __cdecl InitCef(int, int) {
  if (engineUp()) return 0;  // the running engine is left as it is
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const EngineStart start = startEngine(instance, fillShellSettings);
  if (start.executeCode >= 0) return start.executeCode;
  // A refused start leaves nothing to run or shut down.
  if (start.started != TESSARK_HOST_STARTED) return 0;

  CefRefPtr<ClientHandler> handler(new ClientHandler);
  handler->setHostWindow(nullptr);
  CefRefPtr<MainBrowserProvider> provider(new MainBrowserProvider(handler));

  CefBrowserSettings browserSettings;
  fillBrowserSettings(browserSettings);
  browserSettings.java = STATE_DISABLED;
  browserSettings.plugins = STATE_DISABLED;
  browserSettings.webgl = STATE_DISABLED;
  browserSettings.universal_access_from_file_urls = STATE_ENABLED;

  CefRefPtr<OSRWindow> window = OSRWindow::create(provider.get());
  if (window->createWindow(kShellRect, instance, kShellWindowClass, true)) {
    CefWindowInfo info;
    info.parent_window = window->windowHandle();
    info.windowless_rendering_enabled = 1;
    info.transparent_painting_enabled = 1;
    provider->getClientHandler()->setOffscreenRenderer(window.get());
    ShowWindow(window->windowHandle(), SW_SHOW);
    CefBrowserHost::CreateBrowser(info, handler.get(), handler->startupUrl(), browserSettings, nullptr);
    RunLoop();
  }
  // The loop may have been quit while the view was open: the window reaches the provider
  // with every message, and the provider goes when this returns.
  if (IsWindow(window->windowHandle())) DestroyWindow(window->windowHandle());
  UnInitBrowser();
  return 0;
}
