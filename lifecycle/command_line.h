#pragma once
// The host's command line as the engine reads it, and the settings taken from its
// switches (InitBrowser and the stand-alone shell).
#include "yrq_command_line.h"
#include "yrq_types.h"

// Makes a new command line from this process's full command-line text; the earlier
// one is released.
void initCommandLine();
// Empty when initCommandLine was never called.
CefRefPtr<CefCommandLine> getCommandLine();
// Made by initCommandLine; read by the settings functions.
extern CefRefPtr<CefCommandLine> commandLine;
// "multi-threaded-message-loop", "cache-path", "off-screen-rendering-enabled" (the last
// only switches windowless rendering on). Nothing without a command line.
void fillSettings(CefSettings& settings);
// "off-screen-frame-rate" as a decimal integer (atoi rules). Nothing without a command line.
void fillBrowserSettings(CefBrowserSettings& settings);
