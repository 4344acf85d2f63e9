#pragma once
// What the sample host knows about its windows and browsers. Everything here lives on the
// host's main thread, which is also the engine's UI thread: the library calls every table
// entry there, and the host's own windows run there.
#include <windows.h>

#include <map>
#include <string>

namespace sample {

struct Point {
  int x = 0, y = 0;
};

struct State {
  std::wstring moduleFolder;  // the folder of sample_host.exe, Tessark.dll and sample.pack
  std::wstring dataFolder;    // profile file and cookie folder; ends with a backslash
  bool drive = false;         // driver mode: the host clicks, drags and calls by itself
  bool quiet = false;

  HWND view = nullptr;          // the frameless transparent web view
  HWND controlFrame = nullptr;  // the host's second window
  HWND controlHost = nullptr;   // its child that the web control fills
  HWND controlBrowser = nullptr;
  int viewBrowserId = 0, controlBrowserId = 0;
  bool viewLoaded = false, controlLoaded = false;

  // Reported by the pages through nativeapp.invokeMethod.
  std::map<std::string, std::string> viewReady, controlReady;
  int greetings = 0, pings = 0, asyncNotes = 0, themeChanges = 0;
  std::wstring lastTheme;
  std::wstring controlHeard;  // what the control's page heard of the host's one-way call
  // The last result of a call into the view's page (callJSMethod).
  std::wstring pageAnswer;
  int drags = 0;
  RECT viewBeforeDrag = {}, viewAfterDrag = {};

  // Key=value lines the driver writes at the end (for the smoke test).
  std::map<std::string, std::string> report;
};

State& state();

// Console and report output.
void log(const std::wstring& line);
std::string utf8(const std::wstring& text);
std::wstring wide(const std::string& text);

// "a=1;b=2,3" -> {a: "1", b: "2,3"}.
std::map<std::string, std::string> parsePairs(const std::wstring& text);
bool pointOf(const std::map<std::string, std::string>& pairs, const std::string& key, Point* out);

// xpack:///<folder>/sample.pack/<entry>
std::wstring packUrl(const std::wstring& entry);

}  // namespace sample
