#pragma once
// The engine's event flags for a view's mouse and key messages, from the message and the
// thread's key state (GetKeyState). UI thread.
#include <windows.h>

// wParam of a mouse message (MK_* flags).
int mouseModifiers(WPARAM wParam);
// wParam = virtual key, lParam = the key message's lParam (bit 24: extended key).
int keyboardModifiers(WPARAM wParam, LPARAM lParam);
// For WM_CHAR and WM_SYSCHAR, whose wParam is a character, not a key: the state flags
// only ('a' is 97, which as a key would be VK_NUMPAD1).
int characterModifiers();
