#include "core/base/CodePage.h"

#include <utf8proc.h>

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

// The Latin letters without a canonical decomposition that are still kept as a plain letter: the
// stroked and barred letters, the dotless i and the L with a middle dot.
const struct
{
    WCHAR ch;
    char plain;
} kUndecomposedLatin[] = {
    {0x00D8, 'O'}, {0x00F8, 'o'}, {0x0110, 'D'}, {0x0111, 'd'}, {0x0126, 'H'}, {0x0127, 'h'}, {0x0131, 'i'},
    {0x013F, 'L'}, {0x0140, 'l'}, {0x0141, 'L'}, {0x0142, 'l'}, {0x0166, 'T'}, {0x0167, 't'},
};

bool IsAsciiLetter(utf8proc_int32_t ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

bool IsMark(utf8proc_int32_t ch)
{
    utf8proc_category_t category = utf8proc_category(ch);
    return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
           category == UTF8PROC_CATEGORY_ME;
}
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

bool CodePageHas(WCHAR ch)
{
    return WideToAnsiChar(ch) != '?' || ch == u'?';
}

bool IsLetterChar(WCHAR ch)
{
    if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'))
        return true;
    if (ch == 0xAA || ch == 0xB5 || ch == 0xBA)
        return true;
    if (ch >= 0xC0 && ch <= 0x24F) // Latin-1 letters and Latin Extended-A and B
        return ch != 0xD7 && ch != 0xF7;
    if (ch >= 0x370 && ch <= 0x3FF) // Greek, without its signs and punctuation
        return ch != 0x375 && ch != 0x37E && ch != 0x384 && ch != 0x385 && ch != 0x387 && ch != 0x3F6 &&
               !(ch >= 0x378 && ch <= 0x379) && !(ch >= 0x380 && ch <= 0x383) && ch != 0x38B && ch != 0x38D &&
               ch != 0x3A2;
    if (ch >= 0x400 && ch <= 0x52F) // Cyrillic and its supplement, without the signs 0x482 to 0x489
        return ch < 0x482 || ch > 0x489;
    return false;
}

WCHAR PlainLatinLetter(WCHAR ch)
{
    // The canonical decomposition only: a compatibility one (ﬁ, ǅ, full-width letters) is another
    // letter or a ligature, not a letter with marks.
    utf8proc_int32_t parts[8];
    int boundary = 0;
    utf8proc_ssize_t count = utf8proc_decompose_char(ch, parts, 8, UTF8PROC_DECOMPOSE, &boundary);
    if (count >= 2 && count <= 8 && IsAsciiLetter(parts[0]))
    {
        bool marks = true;
        for (utf8proc_ssize_t i = 1; i < count; ++i)
            marks = marks && IsMark(parts[i]);
        if (marks)
            return (WCHAR)parts[0];
    }
    for (const auto& letter : kUndecomposedLatin)
    {
        if (letter.ch == ch)
            return (WCHAR)letter.plain;
    }
    return 0;
}

WCHAR CodePageChar(WCHAR ch)
{
    return CodePageHas(ch) ? ch : PlainLatinLetter(ch);
}
