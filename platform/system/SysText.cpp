#include "platform/system/SysText.h"

namespace
{
// The lone surrogates that stand for the bytes 0x80 to 0xFF of a byte string that is not UTF-8.
constexpr uint32_t kByteEscape = 0xDC00;
constexpr uint32_t kFirstByteEscape = kByteEscape + 0x80;
constexpr uint32_t kLastByteEscape = kByteEscape + 0xFF;

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80)
    {
        out += (char)cp;
    }
    else if (cp < 0x800)
    {
        out += (char)(0xC0 | (cp >> 6));
        out += (char)(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += (char)(0xE0 | (cp >> 12));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
    else
    {
        out += (char)(0xF0 | (cp >> 18));
        out += (char)(0x80 | ((cp >> 12) & 0x3F));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
}

// Paths (shown false): a lone escape becomes its byte, another unpaired surrogate U+FFFD. Text only
// shown: every unpaired surrogate becomes '?', which every font can draw.
std::string Utf16ToUtf8(const WCHAR* p, size_t n, bool shown = false)
{
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        uint32_t c = p[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            ++i;
        }
        else if (!shown && c >= kFirstByteEscape && c <= kLastByteEscape)
        {
            out += (char)(c - kByteEscape);
            continue;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            c = shown ? '?' : 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// The length (1 to 4) of the valid UTF-8 sequence at p, with its character in *cp; 0 when the byte at p
// starts none. Reads no further than the first byte that is not a continuation byte (the terminator
// included).
size_t DecodeSequence(const unsigned char* p, uint32_t* cp)
{
    uint32_t c = p[0];
    size_t length = 0;
    uint32_t min = 0;
    if (c < 0x80)
    {
        *cp = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0)
    {
        length = 2;
        c &= 0x1F;
        min = 0x80;
    }
    else if ((c & 0xF0) == 0xE0)
    {
        length = 3;
        c &= 0x0F;
        min = 0x800;
    }
    else if ((c & 0xF8) == 0xF0)
    {
        length = 4;
        c &= 0x07;
        min = 0x10000;
    }
    else
    {
        return 0;
    }
    for (size_t k = 1; k < length; ++k)
    {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[k] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *cp = c;
    return length;
}
} // namespace

std::string SysUtf16ToUtf8(const WCHAR* text)
{
    if (!text)
        return std::string();
    size_t n = 0;
    while (text[n])
        ++n;
    return Utf16ToUtf8(text, n);
}

std::string SysUtf16ToUtf8(const std::u16string& text)
{
    return Utf16ToUtf8(text.data(), text.size());
}

std::string SysUtf16ToShownUtf8(const std::u16string& text)
{
    return Utf16ToUtf8(text.data(), text.size(), true);
}

std::u16string SysUtf8ToUtf16(const char* text)
{
    std::u16string out;
    if (!text)
        return out;
    const unsigned char* p = (const unsigned char*)text;
    while (*p)
    {
        uint32_t c = 0;
        size_t length = DecodeSequence(p, &c);
        if (length == 0)
        {
            out += (char16_t)(kByteEscape + *p);
            ++p;
            continue;
        }
        p += length;
        if (c >= 0x10000)
        {
            c -= 0x10000;
            out += (char16_t)(0xD800 + (c >> 10));
            out += (char16_t)(0xDC00 + (c & 0x3FF));
        }
        else
        {
            out += (char16_t)c;
        }
    }
    return out;
}
