// Message boxes and beeps.
#pragma once

#include "platform/Types.h"

#include <string>

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONHAND = 0x10;
constexpr int IDOK = 1;

// Shows the text in a box (an SDL message box when video is available) and always also writes it to
// stderr. A null caption shows "Error". Returns IDOK.
int SysMessageBox(const WCHAR* text, const WCHAR* caption, UINT type);

// A beep: nothing to hear on Linux; counted for tests.
void SysMessageBeep(UINT type);
unsigned SysMessageBeepCount();

// Replaces the box (tests record the calls; stderr still gets the text); null restores the real one.
typedef void (*PFN_SYS_MESSAGE_BOX)(const std::u16string& text, const std::u16string& caption, UINT type);
void SysSetMessageBoxHook(PFN_SYS_MESSAGE_BOX hook);
