#pragma once
// The requests a page process sends to the host: the calls of the page object's
// functions and properties, and the registration of a new browser. Each is written by its
// sender in pagebridge/ (or app/) and read by its handler in handlers/. W is a wide text,
// S a byte text (UTF-8), I a 32-bit int, B a bool.
#include <cstdint>
#include <string>

#include "ipc/wire/request_layout.h"

namespace zolv {
namespace to_host {

using W = wstring16;
using S = std::string;
using I = int32_t;
using B = bool;

// Binds the unit named by the two pipe names (the host's server name first).
constexpr auto kRegisterBrowser = RequestLayout<W, W>::named("RegisterBrowser");

// The view's window: no values unless given.
constexpr auto kMinWindow = RequestLayout<>::sentBy("NativeappHandler::minWindow");
constexpr auto kMaxWindow = RequestLayout<>::sentBy("NativeappHandler::maxWindow");
constexpr auto kRestoreWindow = RequestLayout<>::sentBy("NativeappHandler::restoreWindow");
constexpr auto kCloseWindow = RequestLayout<>::sentBy("NativeappHandler::closeWindow");
// Title.
constexpr auto kSetWindowText = RequestLayout<W>::sentBy("NativeappHandler::setWindowText");
// x, y, width, height.
constexpr auto kSetWindowSize = RequestLayout<I, I, I, I>::sentBy("NativeappHandler::setWindowSize");
// Six ints handed to the window table as they come.
constexpr auto kSetWindowPos = RequestLayout<I, I, I, I, I, I>::sentBy("NativeappHandler::setWindowPos");
constexpr auto kSetAlpha = RequestLayout<I>::sentBy("NativeappHandler::setAlpha");
// On or off.
constexpr auto kFullScreen = RequestLayout<B>::sentBy("NativeappHandler::fullScreen");
// The window parameters as a JSON text.
constexpr auto kCreateWindow = RequestLayout<S>::sentBy("NativeappHandler::createWindow");
constexpr auto kCreateModalWindow = RequestLayout<S>::sentBy("NativeappHandler::createModalWindow");
constexpr auto kCreateModalWindow2 = RequestLayout<S>::sentBy("NativeappHandler::createModalWindow2");

// Host calls: module, method, parameters, and an int handed on.
constexpr auto kInvokeMethod = RequestLayout<W, W, W, I>::sentBy("NativeappHandler::invokeMethod");
constexpr auto kAsyncCallMethod = RequestLayout<W, W, W, I>::sentBy("NativeappHandler::asyncCallMethod");
// An int, three or four texts, a flag.
constexpr auto kCrossInvokeWebMethod = RequestLayout<I, W, W, W, B>::sentBy("NativeappHandler::crossInvokeWebMethod");
constexpr auto kCrossInvokeWebMethod2 =
    RequestLayout<I, W, W, W, W, B>::sentBy("NativeappHandler::crossInvokeWebMethod2");
constexpr auto kWinProty = RequestLayout<>::sentBy("NativeappHandler::winProty");
constexpr auto kGetSoftwareAttribute = RequestLayout<I>::sentBy("NativeappHandler::getSoftwareAttribute");
// Address and frame name; no sender in this library.
constexpr auto kGetInjectJS = RequestLayout<W, W>::named("getInjectJS");

// Profile files: section, key, value or default, path.
constexpr auto kWritePrivateProfileString =
    RequestLayout<W, W, W, W>::sentBy("NativeappHandler::writePrivateProfileString");
constexpr auto kGetPrivateProfileString =
    RequestLayout<W, W, W, W>::sentBy("NativeappHandler::getPrivateProfileString");
constexpr auto kGetPrivateProfileInt = RequestLayout<W, W, I, W>::sentBy("NativeappHandler::getPrivateProfileInt");
// The host's store: key and value, or key.
constexpr auto kSetProfile = RequestLayout<W, W>::sentBy("NativeappHandler::setProfile");
constexpr auto kGetProfile = RequestLayout<W>::sentBy("NativeappHandler::getProfile");

// Properties of the page object asked of the host at each read; no values.
constexpr auto kAppname = RequestLayout<>::sentBy("Nativeapp::appname");
constexpr auto kAppDir = RequestLayout<>::sentBy("Nativeapp::appDir");
// No sender in this library: the page answers appDataPath itself.
constexpr auto kAppDataPath = RequestLayout<>::named("appDataPath");
constexpr auto kWindowX = RequestLayout<>::sentBy("Nativeapp::window_x");
constexpr auto kWindowY = RequestLayout<>::sentBy("Nativeapp::window_y");
constexpr auto kWindowW = RequestLayout<>::sentBy("Nativeapp::window_w");
constexpr auto kWindowH = RequestLayout<>::sentBy("Nativeapp::window_h");
constexpr auto kIsZoomed = RequestLayout<>::sentBy("Nativeapp::is_zoomed");
constexpr auto kIsIconic = RequestLayout<>::sentBy("Nativeapp::is_iconic");

}  // namespace to_host
}  // namespace zolv
