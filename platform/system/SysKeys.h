// Virtual-key codes of the handheld and the one table that maps desktop keys to them.
#pragma once

#include "platform/Types.h"

constexpr DWORD VK_BACK = 0x08;
constexpr DWORD VK_TAB = 0x09;
constexpr DWORD VK_RETURN = 0x0D;
constexpr DWORD VK_SHIFT = 0x10;
constexpr DWORD VK_CONTROL = 0x11;
constexpr DWORD VK_ESCAPE = 0x1B;
constexpr DWORD VK_SPACE = 0x20;
constexpr DWORD VK_LEFT = 0x25;
constexpr DWORD VK_UP = 0x26;
constexpr DWORD VK_RIGHT = 0x27;
constexpr DWORD VK_DOWN = 0x28;
constexpr DWORD VK_INSERT = 0x2D;
constexpr DWORD VK_DELETE = 0x2E;
constexpr DWORD VK_0 = 0x30; // '0'..'9' are 0x30..0x39
constexpr DWORD VK_A = 0x41; // 'A'..'Z' are 0x41..0x5A
// The application buttons of the handheld.
constexpr DWORD VK_APP1 = 0xC1;
constexpr DWORD VK_APP2 = 0xC2;
constexpr DWORD VK_APP3 = 0xC3;
constexpr DWORD VK_APP4 = 0xC4;

// The virtual key of a desktop key (an SDL key code); 0 when the handheld has none.
// Arrows, Enter (both), Backspace, Tab, Escape, Space, Insert, Delete, Ctrl, Shift, letters and digits
// keep their meaning; F1 to F4 stand for the application buttons.
DWORD SysVirtualKeyFromSdl(int32_t sdlKey);
