/*
 * Turns text into quoted fields and back. SysQuote wraps what SysEscapeText writes, and
 * SysReadQuoted finds the closing quote before SysUnescapeText decodes what lies between. A
 * successful read moves the view on, so fields can be taken one after another.
 */
#include "platform/system/SysEscape.h"

#include <cerrno>
#include <cstdlib>

namespace
{
bool NeedsEscape(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == '%' || c == '"' || c == '[' || c == ']';
}
} // namespace

int SysHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool SysParseDecimalDword(const char* text, DWORD* value)
{
    // strtoull alone would skip leading spaces and take a sign, so "-1" has to fail here.
    if (!text || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(text, &end, 10);
    // errno tells of overflow past 64 bits; the last test stops 4294967296, which the cast would
    // turn into 0.
    if (*end != 0 || errno != 0 || n > 0xFFFFFFFFull)
        return false;
    *value = (DWORD)n;
    return true;
}

std::string SysEscapeText(std::string_view text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
    {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character.
        unsigned char c = (unsigned char)ch;
        if (NeedsEscape(c))
        {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        else
        {
            out += ch;
        }
    }
    return out;
}

bool SysUnescapeText(std::string_view text, std::string* result)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            out += text[i];
            continue;
        }
        int hi = i + 1 < text.size() ? SysHexDigit(text[i + 1]) : -1;
        int lo = i + 2 < text.size() ? SysHexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            return false;
        // "%5B" gives 5 * 16 + 11 = 91, which is '['.
        out += (char)(hi * 16 + lo);
        i += 2;
    }
    *result = std::move(out);
    return true;
}

bool SysReadQuoted(std::string_view* rest, std::string* result)
{
    std::string_view s = *rest;
    if (s.empty() || s[0] != '"')
        return false;
    // A quote inside the text is stored as %22, so the next raw one ends the field.
    size_t end = s.find('"', 1);
    if (end == std::string_view::npos)
        return false;
    if (!SysUnescapeText(s.substr(1, end - 1), result))
        return false;
    *rest = s.substr(end + 1);
    return true;
}

std::string SysQuote(std::string_view text)
{
    return '"' + SysEscapeText(text) + '"';
}

std::string SysFoldAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
    {
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    }
    return out;
}
