#include "lifecycle/command_line.h"

#include <windows.h>

#include <cstdlib>

CefRefPtr<CefCommandLine> commandLine;

namespace {
const char kMultiThreadedMessageLoop[] = "multi-threaded-message-loop";
const char kCachePath[] = "cache-path";
const char kOffScreenRenderingEnabled[] = "off-screen-rendering-enabled";
const char kOffScreenFrameRate[] = "off-screen-frame-rate";
}  // namespace

void initCommandLine() {
  CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
  if (line) line->InitFromString(GetCommandLineW());
  commandLine = line;
}

CefRefPtr<CefCommandLine> getCommandLine() { return commandLine; }

void fillSettings(CefSettings& settings) {
  if (!commandLine) return;
  // Written in both cases: without the switch the caller's value becomes 0, whereas windowless
  // rendering below is left as it was.
  settings.multi_threaded_message_loop = commandLine->HasSwitch(kMultiThreadedMessageLoop) ? 1 : 0;
  settings.cache_path = commandLine->GetSwitchValue(kCachePath);
  if (commandLine->HasSwitch(kOffScreenRenderingEnabled)) settings.windowless_rendering_enabled = 1;
}

void fillBrowserSettings(CefBrowserSettings& settings) {
  // The switch is tested first because atoi of a missing value would overwrite the caller's rate
  // with 0. A value of "30" gives 30.
  if (!commandLine || !commandLine->HasSwitch(kOffScreenFrameRate)) return;
  settings.windowless_frame_rate = std::atoi(commandLine->GetSwitchValue(kOffScreenFrameRate).ToString().c_str());
}
