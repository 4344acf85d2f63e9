#include "webview/tip_win.h"

#include <commctrl.h>

namespace {

const DWORD kTipExStyle = WS_EX_TRANSPARENT;
const DWORD kTipStyle = WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP;
const UINT kToolFlags = TTF_IDISHWND | TTF_SUBCLASS;  // the control follows the owner's mouse itself
const int kMaxTipWidth = 250;                         // longer texts wrap

// Set once the tooltip class is ready; a failed set-up is tried again by the next text.
bool commonControlsReady = false;

bool ensureCommonControls() {
  if (commonControlsReady) return true;
  INITCOMMONCONTROLSEX controls = {};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_TREEVIEW_CLASSES;  // includes the tooltip class
  commonControlsReady = InitCommonControlsEx(&controls) != FALSE;
  return commonControlsReady;
}

// The tool that stands for the whole owner window.
TOOLINFOW ownerTool(HWND owner, UINT flags) {
  TOOLINFOW tool = {};
  tool.cbSize = sizeof(tool);
  tool.uFlags = flags;
  tool.uId = reinterpret_cast<UINT_PTR>(owner);
  return tool;
}

}  // namespace

TipWin::~TipWin() { destroy(); }

void TipWin::create(HWND ownerWindow) {
  if (!ensureCommonControls()) return;
  if (tipWindow && IsWindow(tipWindow)) return;
  owner = ownerWindow;
  tipWindow = CreateWindowExW(kTipExStyle, TOOLTIPS_CLASSW, nullptr, kTipStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
  if (!tipWindow) return;
  TOOLINFOW tool = ownerTool(owner, kToolFlags);
  SendMessageW(tipWindow, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tipWindow, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
}

void TipWin::setText(const std::wstring& newText) {
  if (newText == text) return;
  text = newText;
  if (text.empty()) {
    destroy();
    return;
  }
  create(owner);
  if (!tipWindow) return;
  TOOLINFOW tool = ownerTool(owner, TTF_IDISHWND);
  tool.lpszText = const_cast<wchar_t*>(text.c_str());  // copied by the control
  SendMessageW(tipWindow, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tipWindow, TTM_ACTIVATE, TRUE, 0);
}

void TipWin::destroy() {
  if (tipWindow && IsWindow(tipWindow)) DestroyWindow(tipWindow);
  tipWindow = nullptr;
}
