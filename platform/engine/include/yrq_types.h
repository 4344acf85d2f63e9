// Plain engine records, enums and constants.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "yrq_string.h"

// Defines the plain values that the engine's interfaces exchange: enumerations for kinds, codes
// and flag bits, and small records for geometry, input, windows, settings, address parts and
// cookies. Records start from default values, so a caller changes just the fields it needs. Text
// is held in CefString and is copied with its record, while handles and raw pointers are copied as
// they are and stay owned elsewhere. Some records cross the DLL boundary with their strings
// inside, so both sides need the same layout and C++ runtime.
typedef int64_t int64;
typedef uint64_t uint64;
typedef int32_t int32;
typedef uint32_t uint32;

typedef HWND CefWindowHandle;
typedef HCURSOR CefCursorHandle;
// A bare pointer to a Win32 message, usable just as long as that message exists; copy the MSG
// itself to keep it longer.
typedef MSG* CefEventHandle;

// Engine threads.
enum CefThreadId {
  // Ids count up from 0, which leaves -1 free for YrqCall::thread to mean a thread the engine does
  // not own. Inserting an id in the middle renumbers those after it.
  TID_UI = 0,
  TID_DB,
  TID_FILE,
  TID_FILE_USER_BLOCKING,
  TID_PROCESS_LAUNCHER,
  TID_CACHE,
  TID_IO,
  TID_RENDERER,
};

enum CefProcessId {
  PID_BROWSER = 0,
  PID_RENDERER,
};

// Three-valued browser settings.
enum cef_state_t {
  // Zero means "not chosen", so an untouched setting differs from one switched off. STATE_DISABLED
  // is 2 and therefore true in a plain if; compare with the enumerators instead.
  STATE_DEFAULT = 0,
  STATE_ENABLED,
  STATE_DISABLED,
};

// Values rise with severity from VERBOSE (1) to ERROR_REPORT (5), so levels can be compared by
// number. DEFAULT (0) and DISABLE (99) are not levels and need handling before such a comparison.
enum cef_log_severity_t {
  LOGSEVERITY_DEFAULT = 0,
  LOGSEVERITY_VERBOSE,
  LOGSEVERITY_INFO,
  LOGSEVERITY_WARNING,
  LOGSEVERITY_ERROR,
  LOGSEVERITY_ERROR_REPORT,
  LOGSEVERITY_DISABLE = 99,
};

enum cef_termination_status_t {
  TS_ABNORMAL_TERMINATION = 0,
  TS_PROCESS_WAS_KILLED,
  TS_PROCESS_CRASHED,
};
typedef cef_termination_status_t TerminationStatus;

enum cef_paint_element_type_t {
  PET_VIEW = 0,
  PET_POPUP,
};
typedef cef_paint_element_type_t PaintElementType;

enum cef_mouse_button_type_t {
  MBT_LEFT = 0,
  MBT_MIDDLE,
  MBT_RIGHT,
};
typedef cef_mouse_button_type_t MouseButtonType;

enum cef_key_event_type_t {
  KEYEVENT_RAWKEYDOWN = 0,
  KEYEVENT_KEYDOWN,
  KEYEVENT_KEYUP,
  KEYEVENT_CHAR,
};

// One bit per key, button or lock, combined with OR in the modifiers field of the key and mouse
// events: Shift with Control is 2 | 4 = 6. Test with &, since lock and button bits may be set at
// the same time.
enum cef_event_flags_t {
  EVENTFLAG_NONE = 0,
  EVENTFLAG_CAPS_LOCK_ON = 1 << 0,
  EVENTFLAG_SHIFT_DOWN = 1 << 1,
  EVENTFLAG_CONTROL_DOWN = 1 << 2,
  EVENTFLAG_ALT_DOWN = 1 << 3,
  EVENTFLAG_LEFT_MOUSE_BUTTON = 1 << 4,
  EVENTFLAG_MIDDLE_MOUSE_BUTTON = 1 << 5,
  EVENTFLAG_RIGHT_MOUSE_BUTTON = 1 << 6,
  EVENTFLAG_COMMAND_DOWN = 1 << 7,
  EVENTFLAG_NUM_LOCK_ON = 1 << 8,
  EVENTFLAG_IS_KEY_PAD = 1 << 9,
  EVENTFLAG_IS_LEFT = 1 << 10,
  EVENTFLAG_IS_RIGHT = 1 << 11,
};

enum cef_value_type_t {
  VTYPE_INVALID = 0,
  VTYPE_NULL,
  VTYPE_BOOL,
  VTYPE_INT,
  VTYPE_DOUBLE,
  VTYPE_STRING,
  VTYPE_BINARY,
  VTYPE_DICTIONARY,
  VTYPE_LIST,
};
typedef cef_value_type_t CefValueType;

// Network error codes reported by OnLoadError.
enum cef_errorcode_t {
  // Success is 0 and the failures are negative. The numbers are written out and have gaps, so a
  // new code must not reuse a value, including those of cef_certificate_error_t, which fill -200
  // to -208.
  ERR_NONE = 0,
  ERR_FAILED = -2,
  ERR_ABORTED = -3,
  ERR_INVALID_ARGUMENT = -4,
  ERR_INVALID_HANDLE = -5,
  ERR_FILE_NOT_FOUND = -6,
  ERR_TIMED_OUT = -7,
  ERR_FILE_TOO_BIG = -8,
  ERR_UNEXPECTED = -9,
  ERR_ACCESS_DENIED = -10,
  ERR_NOT_IMPLEMENTED = -11,
  ERR_CONNECTION_CLOSED = -100,
  ERR_CONNECTION_RESET = -101,
  ERR_CONNECTION_REFUSED = -102,
  ERR_CONNECTION_ABORTED = -103,
  ERR_CONNECTION_FAILED = -104,
  ERR_NAME_NOT_RESOLVED = -105,
  ERR_INTERNET_DISCONNECTED = -106,
  ERR_SSL_PROTOCOL_ERROR = -107,
  ERR_ADDRESS_INVALID = -108,
  ERR_ADDRESS_UNREACHABLE = -109,
  ERR_INVALID_URL = -300,
  ERR_DISALLOWED_URL_SCHEME = -301,
  ERR_UNKNOWN_URL_SCHEME = -302,
  ERR_TOO_MANY_REDIRECTS = -310,
  ERR_UNSAFE_REDIRECT = -311,
  ERR_UNSAFE_PORT = -312,
  ERR_INVALID_RESPONSE = -320,
  ERR_EMPTY_RESPONSE = -324,
  ERR_CACHE_MISS = -400,
  ERR_INSECURE_RESPONSE = -501,
};
typedef cef_errorcode_t ErrorCode;

enum cef_navigation_type_t {
  NAVIGATION_LINK_CLICKED = 0,
  NAVIGATION_FORM_SUBMITTED,
  NAVIGATION_BACK_FORWARD,
  NAVIGATION_RELOAD,
  NAVIGATION_FORM_RESUBMITTED,
  NAVIGATION_OTHER,
};
typedef cef_navigation_type_t NavigationType;

// Tells which getter of CefPostDataElement applies: GetBytes for PDE_TYPE_BYTES, GetFile for
// PDE_TYPE_FILE.
enum cef_postdataelement_type_t {
  PDE_TYPE_EMPTY = 0,
  PDE_TYPE_BYTES,
  PDE_TYPE_FILE,
};

enum cef_urlrequest_flags_t {
  UR_FLAG_NONE = 0,
  UR_FLAG_SKIP_CACHE = 1 << 0,
  UR_FLAG_ALLOW_CACHED_CREDENTIALS = 1 << 1,
  UR_FLAG_ALLOW_COOKIES = 1 << 2,
  UR_FLAG_REPORT_UPLOAD_PROGRESS = 1 << 3,
  UR_FLAG_REPORT_LOAD_TIMING = 1 << 4,
  UR_FLAG_REPORT_RAW_HEADERS = 1 << 5,
  UR_FLAG_NO_DOWNLOAD_DATA = 1 << 6,
  UR_FLAG_NO_RETRY_ON_5XX = 1 << 7,
};

enum cef_resource_type_t {
  RT_MAIN_FRAME = 0,
  RT_SUB_FRAME,
  RT_STYLESHEET,
  RT_SCRIPT,
  RT_IMAGE,
  RT_FONT_RESOURCE,
  RT_SUB_RESOURCE,
  RT_OBJECT,
  RT_MEDIA,
  RT_WORKER,
  RT_SHARED_WORKER,
  RT_PREFETCH,
  RT_FAVICON,
  RT_XHR,
};

// The values are explicit and skip 2, 5 and 6, so they cannot serve as a dense array index without
// room for the gaps.
enum cef_transition_type_t {
  TT_LINK = 0,
  TT_EXPLICIT = 1,
  TT_AUTO_SUBFRAME = 3,
  TT_MANUAL_SUBFRAME = 4,
  TT_FORM_SUBMIT = 7,
  TT_RELOAD = 8,
};

// Script property attributes and access control.
enum cef_v8_propertyattribute_t {
  // Attributes are bits: read-only and not deletable is 1 | 4 = 5. In C++ the OR of two
  // enumerators is an int, so it needs a cast back to PropertyAttribute.
  V8_PROPERTY_ATTRIBUTE_NONE = 0,
  V8_PROPERTY_ATTRIBUTE_READONLY = 1 << 0,
  V8_PROPERTY_ATTRIBUTE_DONTENUM = 1 << 1,
  V8_PROPERTY_ATTRIBUTE_DONTDELETE = 1 << 2,
};
typedef cef_v8_propertyattribute_t PropertyAttribute;

enum cef_v8_accesscontrol_t {
  V8_ACCESS_CONTROL_DEFAULT = 0,
  V8_ACCESS_CONTROL_ALL_CAN_READ = 1,
  V8_ACCESS_CONTROL_ALL_CAN_WRITE = 1 << 1,
  V8_ACCESS_CONTROL_PROHIBITS_OVERWRITING = 1 << 2,
};
typedef cef_v8_accesscontrol_t AccessControl;

enum cef_dom_node_type_t {
  DOM_NODE_TYPE_UNSUPPORTED = 0,
  DOM_NODE_TYPE_ELEMENT,
  DOM_NODE_TYPE_ATTRIBUTE,
  DOM_NODE_TYPE_TEXT,
  DOM_NODE_TYPE_CDATA_SECTION,
  DOM_NODE_TYPE_PROCESSING_INSTRUCTIONS,
  DOM_NODE_TYPE_COMMENT,
  DOM_NODE_TYPE_DOCUMENT,
  DOM_NODE_TYPE_DOCUMENT_TYPE,
  DOM_NODE_TYPE_DOCUMENT_FRAGMENT,
};

enum cef_dom_document_type_t {
  DOM_DOCUMENT_TYPE_UNKNOWN = 0,
  DOM_DOCUMENT_TYPE_HTML,
  DOM_DOCUMENT_TYPE_XHTML,
  DOM_DOCUMENT_TYPE_PLUGIN,
};

enum cef_file_dialog_mode_t {
  FILE_DIALOG_OPEN = 0,
  FILE_DIALOG_OPEN_MULTIPLE,
  FILE_DIALOG_SAVE,
};
typedef cef_file_dialog_mode_t FileDialogMode;

enum cef_jsdialog_type_t {
  JSDIALOGTYPE_ALERT = 0,
  JSDIALOGTYPE_CONFIRM,
  JSDIALOGTYPE_PROMPT,
};
typedef cef_jsdialog_type_t JSDialogType;

enum cef_drag_operations_mask_t {
  DRAG_OPERATION_NONE = 0,
  DRAG_OPERATION_COPY = 1,
  DRAG_OPERATION_LINK = 2,
  DRAG_OPERATION_GENERIC = 4,
  DRAG_OPERATION_PRIVATE = 8,
  DRAG_OPERATION_MOVE = 16,
  DRAG_OPERATION_DELETE = 32,
  // Has the low 31 bits set, the largest value of a signed 32-bit int. It covers the operations
  // above and undefined bits too, so test a mask with & and not by equality.
  DRAG_OPERATION_EVERY = 0x7fffffff,
};
typedef cef_drag_operations_mask_t DragOperationsMask;
typedef cef_drag_operations_mask_t DragOperation;

enum cef_focus_source_t {
  FOCUS_SOURCE_NAVIGATION = 0,
  FOCUS_SOURCE_SYSTEM,
};
typedef cef_focus_source_t FocusSource;

enum cef_menu_item_type_t {
  MENUITEMTYPE_NONE = 0,
  MENUITEMTYPE_COMMAND,
  MENUITEMTYPE_CHECK,
  MENUITEMTYPE_RADIO,
  MENUITEMTYPE_SEPARATOR,
  MENUITEMTYPE_SUBMENU,
};
typedef cef_menu_item_type_t MenuItemType;

// Context menu command ids the engine knows; clients use MENU_ID_USER_FIRST and up.
enum cef_menu_id_t {
  MENU_ID_BACK = 100,
  MENU_ID_FORWARD = 101,
  MENU_ID_RELOAD = 102,
  MENU_ID_RELOAD_NOCACHE = 103,
  MENU_ID_STOPLOAD = 104,
  MENU_ID_UNDO = 110,
  MENU_ID_REDO = 111,
  MENU_ID_CUT = 112,
  MENU_ID_COPY = 113,
  MENU_ID_PASTE = 114,
  MENU_ID_DELETE = 115,
  MENU_ID_SELECT_ALL = 116,
  MENU_ID_FIND = 130,
  MENU_ID_PRINT = 131,
  MENU_ID_VIEW_SOURCE = 132,
  // The client range holds 28500 - 26500 + 1 = 2001 ids with both ends included, well clear of the
  // engine's own ids from 100 to 132.
  MENU_ID_USER_FIRST = 26500,
  MENU_ID_USER_LAST = 28500,
};

// Bits that can occur together, as a right click may hit several things at once: a selected link
// is 4 | 16 = 20. Test each bit with & instead of using a switch on the whole value.
enum cef_context_menu_type_flags_t {
  CM_TYPEFLAG_NONE = 0,
  CM_TYPEFLAG_PAGE = 1 << 0,
  CM_TYPEFLAG_FRAME = 1 << 1,
  CM_TYPEFLAG_LINK = 1 << 2,
  CM_TYPEFLAG_MEDIA = 1 << 3,
  CM_TYPEFLAG_SELECTION = 1 << 4,
  CM_TYPEFLAG_EDITABLE = 1 << 5,
};
typedef cef_context_menu_type_flags_t TypeFlags;

enum cef_context_menu_media_type_t {
  CM_MEDIATYPE_NONE = 0,
  CM_MEDIATYPE_IMAGE,
  CM_MEDIATYPE_VIDEO,
  CM_MEDIATYPE_AUDIO,
  CM_MEDIATYPE_FILE,
  CM_MEDIATYPE_PLUGIN,
};
typedef cef_context_menu_media_type_t MediaType;

enum cef_context_menu_media_state_flags_t {
  CM_MEDIAFLAG_NONE = 0,
};
typedef cef_context_menu_media_state_flags_t MediaStateFlags;

enum cef_context_menu_edit_state_flags_t {
  // Each bit allows one edit command, so a menu can enable its items independently; 0 allows none
  // of them.
  CM_EDITFLAG_NONE = 0,
  CM_EDITFLAG_CAN_UNDO = 1 << 0,
  CM_EDITFLAG_CAN_REDO = 1 << 1,
  CM_EDITFLAG_CAN_CUT = 1 << 2,
  CM_EDITFLAG_CAN_COPY = 1 << 3,
  CM_EDITFLAG_CAN_PASTE = 1 << 4,
  CM_EDITFLAG_CAN_DELETE = 1 << 5,
  CM_EDITFLAG_CAN_SELECT_ALL = 1 << 6,
};
typedef cef_context_menu_edit_state_flags_t EditStateFlags;

enum cef_cursor_type_t {
  CT_POINTER = 0,
  CT_CROSS,
  CT_HAND,
  CT_IBEAM,
  CT_WAIT,
  CT_HELP,
  CT_EASTRESIZE,
  CT_NORTHRESIZE,
  CT_NORTHEASTRESIZE,
  CT_NORTHWESTRESIZE,
  CT_SOUTHRESIZE,
  CT_SOUTHEASTRESIZE,
  CT_SOUTHWESTRESIZE,
  CT_WESTRESIZE,
  CT_NORTHSOUTHRESIZE,
  CT_EASTWESTRESIZE,
  CT_NORTHEASTSOUTHWESTRESIZE,
  CT_NORTHWESTSOUTHEASTRESIZE,
  CT_COLUMNRESIZE,
  CT_ROWRESIZE,
  CT_MIDDLEPANNING,
  CT_EASTPANNING,
  CT_NORTHPANNING,
  CT_NORTHEASTPANNING,
  CT_NORTHWESTPANNING,
  CT_SOUTHPANNING,
  CT_SOUTHEASTPANNING,
  CT_SOUTHWESTPANNING,
  CT_WESTPANNING,
  CT_MOVE,
  CT_VERTICALTEXT,
  CT_CELL,
  CT_CONTEXTMENU,
  CT_ALIAS,
  CT_PROGRESS,
  CT_NODROP,
  CT_COPY,
  CT_NONE,
  CT_NOTALLOWED,
  CT_ZOOMIN,
  CT_ZOOMOUT,
  CT_GRAB,
  CT_GRABBING,
  // Goes with CefCursorInfo, which carries the image of a cursor that has no system shape.
  CT_CUSTOM,
};
typedef cef_cursor_type_t CursorType;

// A separate enum from cef_errorcode_t, although OnCertificateError passes its code as
// cef_errorcode_t. Cast before comparing or switching on these names.
enum cef_certificate_error_t {
  ERR_CERT_COMMON_NAME_INVALID = -200,
  ERR_CERT_DATE_INVALID = -201,
  ERR_CERT_AUTHORITY_INVALID = -202,
  ERR_CERT_CONTAINS_ERRORS = -203,
  ERR_CERT_NO_REVOCATION_MECHANISM = -204,
  ERR_CERT_UNABLE_TO_CHECK_REVOCATION = -205,
  ERR_CERT_REVOKED = -206,
  ERR_CERT_INVALID = -207,
  ERR_CERT_END = -208,
};

// Data types of ClearBrowserData (an engine addition); any combination.
enum yrq_browser_data_t {
  BROWSER_DATA_COOKIES = 1 << 0,
  BROWSER_DATA_CACHE = 1 << 1,
  BROWSER_DATA_HISTORY = 1 << 2,
  // Sets eight bits while the three types above use just 1 | 2 | 4 = 7. Check the single bits,
  // because a caller naming all three types passes 7 and not 0xFF.
  BROWSER_DATA_ALL = 0xFF,
};

struct CefRect {
  int x, y, width, height;
  CefRect() : x(0), y(0), width(0), height(0) {}
  CefRect(int x_, int y_, int w, int h) : x(x_), y(y_), width(w), height(h) {}
  void Set(int x_, int y_, int w, int h) {
    x = x_;
    y = y_;
    width = w;
    height = h;
  }
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool operator==(const CefRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
  bool operator!=(const CefRect& o) const { return !(*this == o); }
};
typedef std::vector<CefRect> RectList;

struct CefPoint {
  int x, y;
  CefPoint() : x(0), y(0) {}
  CefPoint(int x_, int y_) : x(x_), y(y_) {}
};

struct CefSize {
  int width, height;
  CefSize() : width(0), height(0) {}
  CefSize(int w, int h) : width(w), height(h) {}
};

struct CefScreenInfo {
  // Physical pixels per view unit: at 1.5 a view 200 units wide needs 300 pixels.
  float device_scale_factor = 1.0f;
  int depth = 32;
  int depth_per_component = 8;
  bool is_monochrome = false;
  // Both rectangles start empty, so IsEmpty tells whether they have been filled in.
  CefRect rect;
  CefRect available_rect;
};

struct CefKeyEvent {
  cef_key_event_type_t type = KEYEVENT_RAWKEYDOWN;
  // An OR of cef_event_flags_t bits.
  uint32 modifiers = 0;
  int windows_key_code = 0;
  int native_key_code = 0;
  int is_system_key = 0;
  // Holds one UTF-16 unit on Windows, so a character above U+FFFF does not fit in a single event.
  wchar_t character = 0;
  wchar_t unmodified_character = 0;
  int focus_on_editable_field = 0;
};

struct CefMouseEvent {
  int x = 0;
  int y = 0;
  uint32 modifiers = 0;
};

struct CefCursorInfo {
  CefPoint hotspot;
  float image_scale_factor = 1.0f;
  // The record neither allocates nor frees this memory, and copies of the record share the
  // pointer. Copy the pixels to use them after the owner has released them.
  void* buffer = nullptr;
  CefSize size;
};

// The all-zero default is not a real date, since no month has a day 0; treat it as "not set"
// before converting it.
struct CefTime {
  int year = 0, month = 0, day_of_week = 0, day_of_month = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

struct CefPopupFeatures {
  // Each number has a partner that tells whether it was given: x = 0 with xSet = 0 means no
  // position was asked for, while xSet = 1 asks for the left edge.
  int x = 0, xSet = 0, y = 0, ySet = 0, width = 0, widthSet = 0, height = 0, heightSet = 0;
  int menuBarVisible = 1, statusBarVisible = 1, toolBarVisible = 1, locationBarVisible = 1;
  int scrollbarsVisible = 1, resizable = 1, fullscreen = 0, dialog = 0;
  CefStringList additionalFeatures;
};

// The parts of an address, as CefParseURL gives them.
struct CefURLParts {
  // Nothing ties the whole address to its parts: after host is changed, spec still holds the old
  // text until it is set or cleared.
  CefString spec;
  CefString scheme;
  CefString username;
  CefString password;
  CefString host;
  // Kept as text, so a missing port is an empty string and differs from port 0.
  CefString port;
  CefString origin;
  CefString path;
  CefString query;
};

struct CefMainArgs {
  HINSTANCE instance = nullptr;
  CefMainArgs() {}
  explicit CefMainArgs(HINSTANCE hinst) : instance(hinst) {}
};

struct CefSettings {
  // Records the byte size of the structure as the calling code was compiled; adding or moving
  // fields means rebuilding everything that shares the record.
  size_t size = sizeof(CefSettings);
  // The int switches are 0 for off and start that way, so a feature has to be turned on
  // explicitly.
  int single_process = 0;
  int no_sandbox = 0;
  CefString browser_subprocess_path;
  int multi_threaded_message_loop = 0;
  int windowless_rendering_enabled = 0;
  int command_line_args_disabled = 0;
  CefString cache_path;
  int persist_session_cookies = 0;
  CefString user_agent;
  CefString product_version;
  CefString locale;
  CefString log_file;
  cef_log_severity_t log_severity = LOGSEVERITY_DEFAULT;
  CefString javascript_flags;
  CefString resources_dir_path;
  CefString locales_dir_path;
  int pack_loading_disabled = 0;
  int remote_debugging_port = 0;
  int uncaught_exception_stack_size = 0;
  int context_safety_implementation = 0;
  int ignore_certificate_errors = 0;
  uint32 background_color = 0;
};

struct CefBrowserSettings {
  size_t size = sizeof(CefBrowserSettings);
  // Frames per second of windowless painting; 0 means the default of 30.
  int windowless_frame_rate = 0;
  CefString standard_font_family;
  CefString fixed_font_family;
  CefString default_encoding;
  int default_font_size = 0;
  // The cef_state_t fields start at STATE_DEFAULT, which leaves the choice to the engine.
  cef_state_t remote_fonts = STATE_DEFAULT;
  cef_state_t javascript = STATE_DEFAULT;
  cef_state_t javascript_open_windows = STATE_DEFAULT;
  cef_state_t javascript_close_windows = STATE_DEFAULT;
  cef_state_t javascript_access_clipboard = STATE_DEFAULT;
  cef_state_t plugins = STATE_DEFAULT;
  cef_state_t universal_access_from_file_urls = STATE_DEFAULT;
  cef_state_t file_access_from_file_urls = STATE_DEFAULT;
  cef_state_t web_security = STATE_DEFAULT;
  cef_state_t image_loading = STATE_DEFAULT;
  cef_state_t java = STATE_DEFAULT;
  cef_state_t local_storage = STATE_DEFAULT;
  cef_state_t databases = STATE_DEFAULT;
  cef_state_t application_cache = STATE_DEFAULT;
  cef_state_t webgl = STATE_DEFAULT;
  uint32 background_color = 0;
};

// Fill this through one of the SetAs methods. Each writes just its own fields and resets no
// others, so a record used for a windowless browser keeps windowless_rendering_enabled at 1 if
// SetAsChild is called on it later. Start from a fresh record for each browser.
struct CefWindowInfo {
  DWORD ex_style = 0;
  CefString window_name;
  DWORD style = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  CefWindowHandle parent_window = nullptr;
  HMENU menu = nullptr;
  int windowless_rendering_enabled = 0;
  int transparent_painting_enabled = 0;
  // The browser's own window, filled by the engine for windowed browsers.
  CefWindowHandle window = nullptr;

  void SetAsChild(CefWindowHandle parent, RECT rc) {
    // WS_CHILD needs a real parent window. The two clip styles keep the window from painting over
    // its children and siblings.
    style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VISIBLE;
    parent_window = parent;
    x = rc.left;
    y = rc.top;
    // RECT stores edges and not sizes: {10, 20, 110, 70} gives x = 10, y = 20, width = 100 and
    // height = 50.
    width = rc.right - rc.left;
    height = rc.bottom - rc.top;
  }
  void SetAsPopup(CefWindowHandle parent, const CefString& name) {
    style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE;
    parent_window = parent;
    // Lets Windows choose the place and size, which it does just for overlapped windows like this
    // one. CW_USEDEFAULT is a large negative number as an int, so do not calculate with these
    // fields afterwards.
    x = y = width = height = CW_USEDEFAULT;
    window_name = name;
  }
  // Leaves transparent_painting_enabled alone, so SetTransparentPainting may be called before or
  // after it.
  void SetAsOffScreen(CefWindowHandle parent) {
    windowless_rendering_enabled = 1;
    parent_window = parent;
  }
  void SetTransparentPainting(bool transparent) { transparent_painting_enabled = transparent ? 1 : 0; }
  // Unlike SetAsOffScreen, this also overwrites the transparency choice, so an earlier
  // SetTransparentPainting is lost.
  void SetAsWindowless(CefWindowHandle parent, bool transparent) {
    windowless_rendering_enabled = 1;
    parent_window = parent;
    transparent_painting_enabled = transparent ? 1 : 0;
  }
};

struct CefCookie {
  CefString name;
  CefString value;
  CefString domain;
  CefString path;
  int secure = 0;
  int httponly = 0;
  CefTime creation;
  CefTime last_access;
  // When this is 0 the cookie has no expiry date, as with a session cookie, and the zeros in
  // expires must not be read as a time.
  int has_expires = 0;
  CefTime expires;
};
