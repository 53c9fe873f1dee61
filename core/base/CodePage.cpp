#include "core/base/CodePage.h"

namespace
{
// Codes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order. 0x98 has no character of its own and
// maps to the control character of the same number.
const WCHAR kUpper[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};
} // namespace

WCHAR AnsiToWideChar(unsigned char code)
{
    if (code < 0x80)
        return code;
    if (code >= 0xC0)
        return (WCHAR)(0x0410 + (code - 0xC0));
    return kUpper[code - 0x80];
}

char WideToAnsiChar(WCHAR ch)
{
    if (ch < 0x80)
        return (char)ch;
    if (ch >= 0x0410 && ch <= 0x044F)
        return (char)(0xC0 + (ch - 0x0410));
    for (int i = 0; i < 64; ++i)
    {
        if (kUpper[i] == ch)
            return (char)(0x80 + i);
    }
    return '?';
}

size_t AnsiToWide(const char* text, size_t count, WCHAR* out)
{
    size_t i = 0;
    for (; i < count; ++i)
    {
        out[i] = AnsiToWideChar((unsigned char)text[i]);
        if (text[i] == 0)
            return i + 1;
    }
    return i;
}

size_t WideToAnsi(const WCHAR* text, size_t count, char* out)
{
    size_t i = 0;
    for (; i < count; ++i)
    {
        out[i] = WideToAnsiChar(text[i]);
        if (text[i] == 0)
            return i + 1;
    }
    return i;
}
