// A host of wrapVorn::CWebkitControl built as hosts of the platform's own compiler are:
// clang for the Microsoft C++ ABI, the class declared by tessark_webkit_control.h and
// linked by its decorated names from an import library. No C runtime of that compiler
// exists here, so the host brings its own entry point, Win32 prototypes and heap
// functions (the process heap, as that runtime uses).
//
//   msvc_host.exe <report>
//
// It writes key=value lines to <report>: what AttachHwnd answers, where the browsers'
// windows sit after handle_size, where handle_SetForce puts the focus, and whether each
// browser part lives exactly as long as the last object that refers to it.
#define TESSARK_OWN_HWND
struct HWND__ {
  int unused;
};
typedef HWND__* HWND;

#include "tessark_webkit_control.h"
#include "msvc_host_report.h"

extern "C" {
typedef unsigned long DWORD;
typedef int BOOL;
typedef unsigned int UINT;
typedef unsigned int WPARAM;
typedef long LPARAM;
typedef long LRESULT;
typedef unsigned int SIZE_T;
typedef void* HANDLE;

struct RECT {
  long left, top, right, bottom;
};
struct POINT {
  long x, y;
};
typedef LRESULT(__stdcall* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(__stdcall* TIMERPROC)(HWND, UINT, UINT, DWORD);
struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  void* hInstance;
  void* hIcon;
  void* hCursor;
  void* hbrBackground;
  const wchar_t* lpszMenuName;
  const wchar_t* lpszClassName;
};

__declspec(dllimport) void __stdcall ExitProcess(UINT code);
__declspec(dllimport) void* __stdcall GetModuleHandleW(const wchar_t* name);
__declspec(dllimport) wchar_t* __stdcall GetCommandLineW();
__declspec(dllimport) DWORD __stdcall GetTickCount();
__declspec(dllimport) HANDLE __stdcall CreateFileW(const wchar_t* name, DWORD access, DWORD share, void* security,
                                                   DWORD disposition, DWORD flags, HANDLE templ);
__declspec(dllimport) BOOL
    __stdcall WriteFile(HANDLE file, const void* data, DWORD size, DWORD* written, void* overlapped);
__declspec(dllimport) BOOL __stdcall CloseHandle(HANDLE handle);
__declspec(dllimport) HANDLE __stdcall GetProcessHeap();
__declspec(dllimport) void* __stdcall HeapAlloc(HANDLE heap, DWORD flags, SIZE_T size);
__declspec(dllimport) BOOL __stdcall HeapFree(HANDLE heap, DWORD flags, void* block);
__declspec(dllimport) BOOL __stdcall HeapValidate(HANDLE heap, DWORD flags, const void* block);
__declspec(dllimport) BOOL __stdcall HeapLock(HANDLE heap);
__declspec(dllimport) BOOL __stdcall HeapUnlock(HANDLE heap);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
typedef DWORD(__stdcall* THREADPROC)(void*);
__declspec(dllimport) HANDLE
    __stdcall CreateThread(void* security, SIZE_T stack, THREADPROC start, void* param, DWORD flags, DWORD* id);
__declspec(dllimport) DWORD __stdcall WaitForSingleObject(HANDLE handle, DWORD ms);

__declspec(dllimport) unsigned short __stdcall RegisterClassW(const WNDCLASSW* wc);
__declspec(dllimport) HWND
    __stdcall CreateWindowExW(DWORD exStyle, const wchar_t* cls, const wchar_t* name, DWORD style, int x, int y, int w,
                              int h, HWND parent, void* menu, void* instance, void* param);
__declspec(dllimport) BOOL __stdcall DestroyWindow(HWND window);
__declspec(dllimport) LRESULT __stdcall DefWindowProcW(HWND window, UINT msg, WPARAM wp, LPARAM lp);
__declspec(dllimport) BOOL __stdcall SetWindowPos(HWND window, HWND after, int x, int y, int w, int h, UINT flags);
__declspec(dllimport) BOOL __stdcall GetWindowRect(HWND window, RECT* rect);
__declspec(dllimport) BOOL __stdcall GetClientRect(HWND window, RECT* rect);
__declspec(dllimport) BOOL __stdcall ScreenToClient(HWND window, POINT* point);
__declspec(dllimport) HWND __stdcall GetParent(HWND window);
__declspec(dllimport) long __stdcall SetWindowLongW(HWND window, int index, long value);
__declspec(dllimport) LRESULT __stdcall CallWindowProcW(WNDPROC proc, HWND window, UINT msg, WPARAM wp, LPARAM lp);
__declspec(dllimport) UINT __stdcall SetTimer(HWND window, UINT id, UINT ms, TIMERPROC proc);
__declspec(dllimport) BOOL __stdcall KillTimer(HWND window, UINT id);
__declspec(dllimport) BOOL __stdcall IsWindow(HWND window);

// Tessark.dll's plain exports.
__declspec(dllimport) int __cdecl InitLibrary(void* instance, const wchar_t* pageProcessFile);
__declspec(dllimport) void __cdecl InitEchoFn(void* callbacks);
__declspec(dllimport) void __cdecl RunLoop();
__declspec(dllimport) void __cdecl QuitLoop();
__declspec(dllimport) int __cdecl UnInitBrowser();

// What the compiler may call for copies and zeroed records.
void* __cdecl memset(void* dst, int value, SIZE_T n) {
  unsigned char* d = static_cast<unsigned char*>(dst);
  while (n--) *d++ = static_cast<unsigned char>(value);
  return dst;
}
void* __cdecl memcpy(void* dst, const void* src, SIZE_T n) {
  unsigned char* d = static_cast<unsigned char*>(dst);
  const unsigned char* s = static_cast<const unsigned char*>(src);
  while (n--) *d++ = *s++;
  return dst;
}
}  // extern "C"

void* operator new(SIZE_T size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void* operator new[](SIZE_T size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void operator delete(void* block) { HeapFree(GetProcessHeap(), 0, block); }
void operator delete(void* block, SIZE_T) { HeapFree(GetProcessHeap(), 0, block); }
void operator delete[](void* block) { HeapFree(GetProcessHeap(), 0, block); }
void operator delete[](void* block, SIZE_T) { HeapFree(GetProcessHeap(), 0, block); }

namespace {

namespace key = msvc_host_report;

const DWORD kBoundMs = 20000;
const UINT kStepMs = 30;
const DWORD kPopup = 0x80000000u, kVisible = 0x10000000u, kClipChildren = 0x02000000u;
const UINT kNoZorderNoActivate = 0x0004 | 0x0010;
const UINT kWmSize = 0x0005;
const UINT kWmSetFocus = 0x0007;
const int kGwlWndProc = -4;
const DWORD kGenericWrite = 0x40000000u, kCreateAlways = 2;
const unsigned kDeleteArrayFlags = 3;  // what that compiler's delete[] passes: free memory, array
// Low on the left, where no other test program puts a window (up to 640 x 480).
const int kParentX = 0, kParentY = 600;
const wchar_t kStartUrl[] = L"about:blank";

// The report, key=value lines.
char report[4096];
unsigned reportUsed;

void append(const char* text) {
  while (*text && reportUsed + 1 < sizeof(report)) report[reportUsed++] = *text++;
}
void appendNumber(long value) {
  char digits[16];
  int n = 0;
  unsigned long v = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (value < 0) append("-");
  char one[2] = {0, 0};
  while (n) {
    one[0] = digits[--n];
    append(one);
  }
}
void put(const char* key, long value) {
  append(key);
  append("=");
  appendNumber(value);
  append("\n");
}
// "width,height" of a window.
void putSize(const char* key, HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  append(key);
  append("=");
  appendNumber(r.right - r.left);
  append(",");
  appendNumber(r.bottom - r.top);
  append("\n");
}
// "x,y,width,height" of a window inside its parent's client area.
void putPlace(const char* key, HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  POINT topLeft = {r.left, r.top};
  ScreenToClient(GetParent(window), &topLeft);
  append(key);
  append("=");
  appendNumber(topLeft.x);
  append(",");
  appendNumber(topLeft.y);
  append(",");
  appendNumber(r.right - r.left);
  append(",");
  appendNumber(r.bottom - r.top);
  append("\n");
}

void writeReport(const wchar_t* path) {
  HANDLE file = CreateFileW(path, kGenericWrite, 0, nullptr, kCreateAlways, 0, nullptr);
  if (file == reinterpret_cast<HANDLE>(-1)) return;
  DWORD written = 0;
  WriteFile(file, report, reportUsed, &written, nullptr);
  CloseHandle(file);
}

// The second argument of the command line (quotes allowed), in place.
wchar_t* reportArgument() {
  wchar_t* p = GetCommandLineW();
  const bool quoted = *p == L'"';
  if (quoted) ++p;
  while (*p && (quoted ? *p != L'"' : *p != L' ')) ++p;
  if (*p == L'"') ++p;
  while (*p == L' ') ++p;
  if (*p == L'"') {
    wchar_t* start = ++p;
    while (*p && *p != L'"') ++p;
    *p = 0;
    return start;
  }
  return p;
}

// The browser part an object refers to: the word after its table pointer.
void* implOf(const wrapVorn::CWebkitControl* object) { return reinterpret_cast<void* const*>(object)[1]; }
const void* tableOf(const wrapVorn::CWebkitControl* object) { return reinterpret_cast<const void* const*>(object)[0]; }

// Whether a heap block is still allocated. Called with the heap locked around the
// operation that may free it, so that no other thread reuses the block in between.
bool allocated(const void* block) { return HeapValidate(GetProcessHeap(), 0, block) != 0; }

// The host's echo table: browser creations are recorded; the rest do nothing.
struct Created {
  HWND parent, window;
};
Created created[4];
int createdCount;

void __stdcall onBrowserCreated(HWND* parent, HWND* window, int*, int*) {
  if (createdCount < 4) created[createdCount++] = {*parent, *window};
}
void __stdcall ignore1(void*) {}
void __stdcall ignore2(void*, const void*) {}
void __stdcall ignore3(void*, const void*, const void*) {}
void __stdcall ignore4(void*, void*, void*, void*) {}
const wchar_t* __stdcall noText3(void*, const void*, const void*) { return nullptr; }
const wchar_t* __stdcall noText5(void*, const void*, const void*, const void*, int) { return nullptr; }
int __stdcall noNumber5(void*, const void*, const void*, const void*, int) { return 0; }

void* echoTable[13] = {
    reinterpret_cast<void*>(&onBrowserCreated),  // onBrowserCreated
    reinterpret_cast<void*>(&ignore3),           // onPopup
    reinterpret_cast<void*>(&ignore4),           // onLoadingStateChange
    reinterpret_cast<void*>(&ignore2),           // onAddressChange
    reinterpret_cast<void*>(&ignore2),           // onTitleChange
    reinterpret_cast<void*>(&ignore3),           // onBeforeBrowse
    reinterpret_cast<void*>(&ignore1),           // onMainFrameLoaded
    reinterpret_cast<void*>(&noText5),           // invokeMethod
    reinterpret_cast<void*>(&noText3),           // getInjectJS
    reinterpret_cast<void*>(&ignore3),           // onBeforeDownload
    reinterpret_cast<void*>(&noNumber5),         // asyncCallMethod
    reinterpret_cast<void*>(&ignore2),           // onPluginCrashed
    reinterpret_cast<void*>(&ignore1),           // onBrowserClosed
};

HWND parent;
wrapVorn::CWebkitControl* control;  // the object the parent's WM_SIZE forwards to
int step;
DWORD deadline;

LRESULT __stdcall parentProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kWmSize && control) control->handle_size(window);
  return DefWindowProcW(window, msg, wp, lp);
}

void resizeParent(int width, int height) {
  SetWindowPos(parent, nullptr, 0, 0, width, height, 0x0002 /* no move */ | kNoZorderNoActivate);
}

// Copies share one browser part, which goes with the last of them; an object assigned to
// lets go of its own part.
void copyAndDestroy() {
  HANDLE heap = GetProcessHeap();
  void* tessark = GetModuleHandleW(L"Tessark.dll");
  put(key::kTableIsExportedTable, tableOf(control) == GetProcAddress(tessark, "??_7CWebkitControl@wrapVorn@@6B@"));

  wrapVorn::CWebkitControl* copy = new wrapVorn::CWebkitControl(*control);
  put(key::kCopySharesImpl, implOf(copy) == implOf(control));

  wrapVorn::CWebkitControl* assigned = new wrapVorn::CWebkitControl;
  void* ownImpl = implOf(assigned);
  put(key::kOwnImplAllocated, ownImpl != nullptr && allocated(ownImpl));
  HeapLock(heap);
  *assigned = *control;
  put(key::kAssignedOwnImplFreed, !allocated(ownImpl));
  HeapUnlock(heap);
  put(key::kAssignedSharesImpl, implOf(assigned) == implOf(control));
  *assigned = *assigned;
  put(key::kSelfAssignmentKeepsImpl, implOf(assigned) == implOf(control) && allocated(implOf(control)));

  void* shared = implOf(control);
  HeapLock(heap);
  delete control;  // through the table: the deleting destructor frees the object
  put(key::kFirstDeleteKeepsImpl, allocated(shared));
  HeapUnlock(heap);

  // The copy goes on driving the second browser.
  control = copy;
  resizeParent(520, 410);
  putPlace(key::kSecondAfterCopyResize, created[1].window);

  {
    wrapVorn::CWebkitControl onStack(*copy);  // the destructor by its own name at the end
  }
  put(key::kStackCopyKeepsImpl, allocated(shared));

  control = nullptr;
  HeapLock(heap);
  delete copy;
  put(key::kCopyDeleteKeepsImpl, allocated(shared));
  delete assigned;
  put(key::kLastDeleteFreesImpl, !allocated(shared));
  HeapUnlock(heap);

  // An array, deleted the way that compiler deletes arrays of classes with a virtual
  // destructor: the table's entry with the array flag, on the first element.
  wrapVorn::CWebkitControl* array = new wrapVorn::CWebkitControl[2];
  void* impls[2] = {implOf(&array[0]), implOf(&array[1])};
  void* block = reinterpret_cast<char*>(array) - sizeof(unsigned);
  typedef void*(__thiscall * DeletingDestructor)(wrapVorn::CWebkitControl*, unsigned);
  DeletingDestructor deleting = *reinterpret_cast<DeletingDestructor const*>(tableOf(array));
  HeapLock(heap);
  void* answered = deleting(array, kDeleteArrayFlags);
  put(key::kArrayDeleteFreesAll, !allocated(block) && !allocated(impls[0]) && !allocated(impls[1]));
  HeapUnlock(heap);
  put(key::kArrayDeleteAnswersBlock, answered == block);
}

// The keyboard focus arriving at each browser's window, counted by a subclass of the
// window: what another program does with the focus afterwards changes nothing seen here.
WNDPROC browserProcs[2];
int focusArrivals[2];

LRESULT __stdcall countFocus(int which, HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kWmSetFocus) ++focusArrivals[which];
  return CallWindowProcW(browserProcs[which], window, msg, wp, lp);
}
LRESULT __stdcall firstBrowserProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return countFocus(0, w, msg, wp, lp); }
LRESULT __stdcall secondBrowserProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return countFocus(1, w, msg, wp, lp); }

void watchFocus(int which) {
  const WNDPROC proc = which == 0 ? firstBrowserProc : secondBrowserProc;
  browserProcs[which] =
      reinterpret_cast<WNDPROC>(SetWindowLongW(created[which].window, kGwlWndProc, reinterpret_cast<long>(proc)));
}

DWORD __stdcall setFocusOnWorker(void*) {
  control->handle_SetForce();
  return 0;
}

// handle_SetForce on another thread returns at once and leaves the focus as it is until
// the UI thread runs the task it posted.
void focusFromWorker() {
  HANDLE worker = CreateThread(nullptr, 0, setFocusOnWorker, nullptr, 0, nullptr);
  WaitForSingleObject(worker, kBoundMs);
  CloseHandle(worker);
  put(key::kFocusKeptUntilTaskRuns, focusArrivals[1] == 0);
}

void __stdcall onStep(HWND, UINT, UINT, DWORD) {
  if (GetTickCount() > deadline) {
    put(key::kQuitByBound, 1);
    deadline = 0xffffffffu;
    QuitLoop();
    return;
  }
  switch (step) {
    case 0:
      if (createdCount < 1) return;
      put(key::kFirstParentIsHostWindow, created[0].parent == parent);
      putPlace(key::kFirstAtCreation, created[0].window);
      resizeParent(640, 480);  // WM_SIZE: handle_size
      putPlace(key::kFirstAfterResize, created[0].window);
      watchFocus(0);
      control->handle_SetForce();
      put(key::kFocusOnFirst, focusArrivals[0] == 1);
      put(key::kSecondAttachResult, reinterpret_cast<long>(control->AttachHwnd(parent, kStartUrl)));
      step = 1;
      return;
    case 1:
      if (createdCount < 2) return;
      putPlace(key::kSecondAtCreation, created[1].window);
      resizeParent(500, 400);
      putPlace(key::kSecondAfterResize, created[1].window);
      putPlace(key::kFirstAfterSecondResize, created[0].window);
      watchFocus(1);
      focusFromWorker();
      step = 2;
      return;
    case 2:
      // The UI thread has run the task the worker's call posted.
      put(key::kFocusOnSecondAfterTask, focusArrivals[1] == 1);
      copyAndDestroy();
      // The browsers end with their parent window; the last one ends the loop.
      DestroyWindow(parent);
      put(key::kBrowsersOutliveObjects, 1);
      step = 3;
      return;
  }
}

}  // namespace

extern "C" void hostMain() {
  void* instance = GetModuleHandleW(nullptr);
  const int code = InitLibrary(instance, L"render.exe");
  if (code >= 0) ExitProcess(static_cast<UINT>(code));
  const wchar_t* reportPath = reportArgument();
  InitEchoFn(echoTable);

  WNDCLASSW wc = {};
  wc.lpfnWndProc = parentProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"ControlHostParent";
  RegisterClassW(&wc);
  parent = CreateWindowExW(0, wc.lpszClassName, L"control host", kPopup | kVisible | kClipChildren, kParentX, kParentY,
                           400, 300, nullptr, nullptr, instance, nullptr);
  HWND gone = CreateWindowExW(0, wc.lpszClassName, L"gone", kPopup, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
  DestroyWindow(gone);
  put(key::kParentMade, parent != nullptr);

  control = new wrapVorn::CWebkitControl;
  // Before AttachHwnd there is no browser to size or focus.
  control->handle_size(parent);
  control->handle_SetForce();
  put(key::kCreatedAfterCallsBeforeAttach, createdCount);
  putSize(key::kParentAfterCallsBeforeAttach, parent);
  put(key::kAttachToNonWindow, reinterpret_cast<long>(control->AttachHwnd(gone, kStartUrl)));
  put(key::kAttachResult, reinterpret_cast<long>(control->AttachHwnd(parent, kStartUrl)));
  put(key::kCreatedRightAfterAttach, createdCount);
  // Nor before the engine has reported it.
  control->handle_size(parent);
  control->handle_SetForce();
  put(key::kCreatedAfterCallsBeforeBrowser, createdCount);
  putSize(key::kParentAfterCallsBeforeBrowser, parent);

  deadline = GetTickCount() + kBoundMs;
  SetTimer(nullptr, 0, kStepMs, onStep);
  RunLoop();
  put(key::kLoopReturned, 1);
  put(key::kParentGone, !IsWindow(parent));
  UnInitBrowser();
  writeReport(reportPath);
  ExitProcess(0);
}
