// Shared values of the graphics kit: flags, the effect record, lock info, key list, colour conversion.
#pragma once

#include "platform/Types.h"

// Surface creation flags.
constexpr DWORD KIT_CREATE_CLEAR = 0x1; // pixels start at 0 (they always do here)

// Blit and stretched-blit flags.
constexpr DWORD KIT_BLT_KEYSRC = 0x1;    // skip source pixels equal to the source's colour key
constexpr DWORD KIT_BLT_COLORFILL = 0x2; // draw the effect colour in place of each drawn pixel
constexpr DWORD KIT_BLT_OPACITY = 0x4;   // blend at the effect opacity
constexpr DWORD KIT_BLT_ROTATE = 0x500;  // stretched blit only: turn by the effect angle (both bits)

// Alpha-blit and fill flags.
constexpr DWORD KIT_ALPHA_OPACITY = 0x1;
constexpr DWORD KIT_FILL_OPACITY = 0x1;

// Text alignment.
constexpr DWORD KIT_TEXT_CENTER = 0x2;
constexpr DWORD KIT_TEXT_RIGHT = 0x4;

// Optional arguments of the drawing operations.
struct KitEffect
{
    COLORREF crColor; // with KIT_BLT_COLORFILL
    LONG nOpacity;    // 0..255 with the opacity flags; 0 draws nothing
    LONG nAngle;      // hundredths of a degree, positive turns clockwise on screen
    POINT ptCenter;   // where the source's centre lands, relative to the destination rectangle
};

struct KitLockInfo
{
    LONG nWidth;
    LONG nHeight;
    LONG nXPitch; // bytes between pixels
    LONG nYPitch; // bytes between rows
    WORD* pPixels;
};

// The eight keys of the handheld, as virtual-key codes.
struct KitKeyList
{
    DWORD vkUp;
    DWORD vkDown;
    DWORD vkLeft;
    DWORD vkRight;
    DWORD vkStart;
    DWORD vkA;
    DWORD vkB;
    DWORD vkC;
};

// COLORREF to 5:6:5 keeps the high bits of each channel.
constexpr WORD KitColorTo565(COLORREF c)
{
    return (WORD)(((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3));
}

// 5:6:5 to COLORREF repeats the high bits in the low ones, so 0xF81F gives 0x00FF00FF.
constexpr COLORREF Kit565ToColor(WORD p)
{
    unsigned r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return RGB((BYTE)(r << 3 | r >> 2), (BYTE)(g << 2 | g >> 4), (BYTE)(b << 3 | b >> 2));
}

// What the pixel read gives outside the surface; equal to no colour a key can hold.
constexpr COLORREF KIT_NO_PIXEL = 0xFFFFFFFFu;
