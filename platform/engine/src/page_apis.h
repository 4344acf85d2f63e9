// Page APIs the engine itself provides in every script context, answered by the
// host: navigator.geolocation.getCurrentPosition and
// navigator.webkitPersistentStorage.requestQuota. Renderer thread.
#pragma once

#include "yrq_v8.h"

namespace yrq {

// Page request kinds of these APIs (kMsgPageRequest; those of page_requests.h are below 100).
enum PageApiKind {
  kPageApiFirst = 100,
  kPageQuota = 100,        // a: origin, b: bytes asked; answer: ok = granted, text: bytes granted
  kPageGeolocation = 101,  // a: the frame's URL; answer: ok = allowed
  kPageFileChooser = 102,  // a: accept types ("a,b"), b: "1" for several files; answer: ok, text: paths, one a line
};

class PageBrowser;
class PageDocument;

// A click on an <input type=file> at view point (x, y) of the main frame's document:
// the host's file dialog; the chosen path becomes the input's value and its onchange
// runs. Renderer thread; waits for the user.
void runFileChooser(PageBrowser* browser, int64 frame, PageDocument* doc, int x, int y);

// The position the stand-in reports to pages allowed to know it.
const double kStandInLatitude = 0.0, kStandInLongitude = 0.0, kStandInAccuracy = 1000.0;

// Called with the new context entered, before the application's OnContextCreated.
void installPageApis(CefRefPtr<CefV8Context> context);

}  // namespace yrq
