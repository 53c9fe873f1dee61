// Basic value types and status codes shared by the game and its platform layer.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef int32_t BOOL;
typedef int32_t HRESULT;
typedef uint32_t COLORREF;
typedef char16_t WCHAR; // UTF-16 code unit

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct POINT
{
    LONG x;
    LONG y;
};

struct SIZE
{
    LONG cx;
    LONG cy;
};

// Right and bottom lie just outside the rectangle when it is drawn or clipped (a rectangle of width w
// has right = left + w); RectsIntersect counts the edges in.
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return (COLORREF)r | ((COLORREF)g << 8) | ((COLORREF)b << 16);
}
constexpr BYTE GetRValue(COLORREF c)
{
    return (BYTE)(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c)
{
    return (BYTE)((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return (BYTE)((c >> 16) & 0xFF);
}

// Status codes: 0 is success, negative values are failures.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = (HRESULT)0x80004005u;
constexpr HRESULT E_INVALIDARG = (HRESULT)0x80070057u;
constexpr HRESULT E_OUTOFMEMORY = (HRESULT)0x8007000Eu;

// The 0x866 family shared with the graphics kit.
constexpr HRESULT ERR_FAILED = (HRESULT)0xC8660001u;
constexpr HRESULT ERR_NO_RESOURCE = (HRESULT)0xC8661000u;
constexpr HRESULT ERR_CANNOT_OPEN = (HRESULT)0xC8660060u;
constexpr HRESULT ERR_BAD_DATA = (HRESULT)0xC8660070u;
constexpr HRESULT ERR_DISPLAY_NOT_16BIT = (HRESULT)0xC8660110u;
constexpr HRESULT ERR_GX_MISSING = (HRESULT)0xC8660120u;
constexpr HRESULT ERR_SURFACES_LOST = (HRESULT)0xC8660150u;
constexpr HRESULT ERR_ANIMATION_ENDED = (HRESULT)0xC8662000u;
constexpr HRESULT INFO_FRAME_LATE = (HRESULT)0x486600F0u;

constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}
