// Message types of the host<->page link. Each message starts with its type byte;
// the fields follow in the order given here (see wire.h for their byte form).
#pragma once

#include <cstdint>

namespace yrq {

enum MsgType : uint8_t {
  // host -> page
  kMsgInit = 1,          // list extra_info
  kMsgBrowserCreated,    // i32 browser, bool popup, bool windowless, bool transparent,
                         // i32 frame_rate, i32 width, i32 height, i64 main frame id
  kMsgBrowserDestroyed,  // i32 browser
  kMsgLoadDocument,      // i32 browser, i64 frame, str url, str mime, i32 status, bytes body
  kMsgExecuteScript,     // i32 browser, i64 frame, str code, str url, i32 line
  kMsgResize,            // i32 browser, i32 width, i32 height
  kMsgInvalidate,        // i32 browser
  kMsgMouseClick,        // i32 browser, i32 x, i32 y, u32 modifiers, i32 button, bool up, i32 count
  kMsgMouseMove,         // i32 browser, i32 x, i32 y, u32 modifiers, bool leave
  kMsgMouseWheel,        // i32 browser, i32 x, i32 y, u32 modifiers, i32 dx, i32 dy
  kMsgKey,               // i32 browser, i32 type, u32 modifiers, i32 key code, i32 native code,
                         // bool system, i32 character, i32 unmodified character
  kMsgFocus,             // i32 browser, bool focus
  kMsgCaptureLost,       // i32 browser
  kMsgExit,              // (none): the page process ends with code 0
  kMsgStopLoad,          // i32 browser
  kMsgBeforeUnload,      // i32 browser: run the main frame's onbeforeunload (a close is asked)
  kMsgLoadFailed = 28,   // i32 browser, i64 frame, i32 error, str error text, str failed url
  kMsgReply = 30,        // i32 request id, then the answer's fields (see kMsgFetch, kMsgPageRequest)
  // both ways
  kMsgProcessMessage = 40,  // i32 browser, str name, list arguments
  // page -> host
  kMsgPaint = 60,          // i32 browser, i32 width, i32 height, i32 dirty x, y, w, h, bytes BGRA
  kMsgDocumentLoaded,      // i32 browser, i64 frame, str title, i32 status
  kMsgNavigate,            // i32 browser, i64 frame, str url, bool is text, str text (started by the page)
  kMsgCloseRequest,        // i32 browser (window.close)
  kMsgConsole,             // i32 browser, str message, str source, i32 line
  kMsgTitle,               // i32 browser, str title (changed by the page later)
  kMsgCursor,              // i32 browser, i32 cursor type
  kMsgTooltip,             // i32 browser, str text
  kMsgFrameCreated,        // i32 browser, i64 frame, i64 parent, str name
  kMsgFrameRemoved,        // i32 browser, i64 frame
  kMsgHistory,             // i32 browser, i32 delta (0: reload), or kHistoryStop
  kMsgFetch = 80,          // i32 browser, i64 frame, i32 request id, str url (a page's sub-resource);
                           // answer: i32 error, str mime, i32 status, bytes body
  kMsgPageRequest,         // i32 browser, i64 frame, i32 request id, i32 kind, str a, str b, str c
                           // (cookies, dialogs, popups; page_requests.h); answer: bool ok, str text
  kMsgContextMenu,         // i32 browser, i64 frame, i32 x, i32 y, bool editable (a right click)
  kMsgKeyAfterPage,        // i32 browser, then the fields of kMsgKey (the page has had the event)
  kMsgEditableFocus,       // i32 browser, bool: focus is (or is no longer) on an editable element
  kMsgBeforeUnloadAnswer,  // i32 browser, bool ask, str message (ask: the page wants the user asked)
};

const int32_t kHistoryStop = 0x7fffffff;

}  // namespace yrq
