#include "webview/input_modifiers.h"

#include "yrq_types.h"

namespace {

const LPARAM kExtendedKeyBit = 1 << 24;

bool isDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }
bool isToggled(int key) { return (GetKeyState(key) & 0x1) != 0; }

// Shift, Control or Alt: which of the pair is down, left first.
int sideOf(int leftKey, int rightKey) {
  if (isDown(leftKey)) return EVENTFLAG_IS_LEFT;
  if (isDown(rightKey)) return EVENTFLAG_IS_RIGHT;
  return 0;
}

int lockFlags() {
  int flags = 0;
  if (isToggled(VK_NUMLOCK)) flags |= EVENTFLAG_NUM_LOCK_ON;
  if (isToggled(VK_CAPITAL)) flags |= EVENTFLAG_CAPS_LOCK_ON;
  return flags;
}

}  // namespace

int mouseModifiers(WPARAM wParam) {
  int flags = 0;
  if (wParam & MK_CONTROL) flags |= EVENTFLAG_CONTROL_DOWN;
  if (wParam & MK_SHIFT) flags |= EVENTFLAG_SHIFT_DOWN;
  // The MK_ flags have no bit for Alt, so it is read from the key state.
  if (isDown(VK_MENU)) flags |= EVENTFLAG_ALT_DOWN;
  if (wParam & MK_LBUTTON) flags |= EVENTFLAG_LEFT_MOUSE_BUTTON;
  if (wParam & MK_MBUTTON) flags |= EVENTFLAG_MIDDLE_MOUSE_BUTTON;
  if (wParam & MK_RBUTTON) flags |= EVENTFLAG_RIGHT_MOUSE_BUTTON;
  return flags | lockFlags();
}

int characterModifiers() {
  int flags = 0;
  if (isDown(VK_SHIFT)) flags |= EVENTFLAG_SHIFT_DOWN;
  if (isDown(VK_CONTROL)) flags |= EVENTFLAG_CONTROL_DOWN;
  if (isDown(VK_MENU)) flags |= EVENTFLAG_ALT_DOWN;
  return flags | lockFlags();
}

int keyboardModifiers(WPARAM wParam, LPARAM lParam) {
  int flags = characterModifiers();
  const bool extended = (lParam & kExtendedKeyBit) != 0;
  switch (wParam) {
    case VK_RETURN:
      if (extended) flags |= EVENTFLAG_IS_KEY_PAD;
      break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
      if (!extended) flags |= EVENTFLAG_IS_KEY_PAD;
      break;
    case VK_CLEAR:
    case VK_NUMPAD0:
    case VK_NUMPAD1:
    case VK_NUMPAD2:
    case VK_NUMPAD3:
    case VK_NUMPAD4:
    case VK_NUMPAD5:
    case VK_NUMPAD6:
    case VK_NUMPAD7:
    case VK_NUMPAD8:
    case VK_NUMPAD9:
    case VK_MULTIPLY:
    case VK_ADD:
    case VK_SUBTRACT:
    case VK_DECIMAL:
    case VK_DIVIDE:
    case VK_NUMLOCK:
      flags |= EVENTFLAG_IS_KEY_PAD;
      break;
    case VK_SHIFT:
      flags |= sideOf(VK_LSHIFT, VK_RSHIFT);
      break;
    case VK_CONTROL:
      flags |= sideOf(VK_LCONTROL, VK_RCONTROL);
      break;
    case VK_MENU:
      flags |= sideOf(VK_LMENU, VK_RMENU);
      break;
    case VK_LWIN:
      flags |= EVENTFLAG_IS_LEFT;
      break;
    case VK_RWIN:
      flags |= EVENTFLAG_IS_RIGHT;
      break;
  }
  return flags;
}
