#include "platform/system/SysText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The bytes of a string as hex, for messages.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

std::u16string Units(std::initializer_list<char16_t> units)
{
    return std::u16string(units);
}
} // namespace

TEST(SysText, RoundTripsBmpAndAstralCharacters)
{
    const std::u16string text = u"a\u00e9\u0416\u20ac\U0001F600z";
    std::string utf8 = SysUtf16ToUtf8(text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(SysUtf8ToUtf16(utf8.c_str()), text);
}

// Every byte that is not part of a valid sequence stands alone as U+DC00 + byte, so that any byte string
// comes back exactly as it was.
TEST(SysText, BytesThatAreNotUtf8TravelAsLoneSurrogatesAndComeBack)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {"ASCII", "a/b", u"a/b"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"lowest and highest of each length", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80",
         Units({0x80, 0x7FF, 0x800, 0xFFFF, 0xD800, 0xDC00})},
        {"last before the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
        {"last character", "\xF4\x8F\xBF\xBF", Units({0xDBFF, 0xDFFF})},
        {"the replacement character itself", "\xEF\xBF\xBD", u"\uFFFD"},
        {"Latin-1 name", "/home/Jos\xE9/x",
         Units({u'/', u'h', u'o', u'm', u'e', u'/', u'J', u'o', u's', 0xDCE9, u'/', u'x'})},
        {"lone continuation bytes", "\x80x\xBF", Units({0xDC80, u'x', 0xDCBF})},
        {"two bytes cut at the end", "a\xC3", Units({u'a', 0xDCC3})},
        {"three bytes cut at the end", "\xE2\x82", Units({0xDCE2, 0xDC82})},
        {"four bytes cut at the end", "\xF0\x9F\x98", Units({0xDCF0, 0xDC9F, 0xDC98})},
        {"cut in the middle", "\xE2\x82x\xE2\x82\xAC", Units({0xDCE2, 0xDC82, u'x', 0x20AC})},
        {"lead byte before a whole sequence", "\xC3\xC3\xA9", Units({0xDCC3, 0xE9})},
        {"overlong slash", "\xC0\xAF", Units({0xDCC0, 0xDCAF})},
        {"overlong in three bytes", "\xE0\x80\xAF", Units({0xDCE0, 0xDC80, 0xDCAF})},
        {"overlong in four bytes", "\xF0\x8F\xBF\xBF", Units({0xDCF0, 0xDC8F, 0xDCBF, 0xDCBF})},
        {"encoded high surrogate", "\xED\xA0\x80", Units({0xDCED, 0xDCA0, 0xDC80})},
        {"encoded escape", "\xED\xB3\xA9", Units({0xDCED, 0xDCB3, 0xDCA9})},
        {"above U+10FFFF", "\xF4\x90\x80\x80", Units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"five-byte form", "\xF8\x88\x80\x80\x80", Units({0xDCF8, 0xDC88, 0xDC80, 0xDC80, 0xDC80})},
        {"FE and FF", "\xFE\xFF", Units({0xDCFE, 0xDCFF})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.what) + ": " + Hex(c.bytes));
        const std::u16string wide = SysUtf8ToUtf16(c.bytes.c_str());
        EXPECT_EQ(wide, c.wide);
        EXPECT_EQ(SysUtf16ToUtf8(wide), c.bytes);
        EXPECT_EQ(SysUtf16ToUtf8(wide.c_str()), c.bytes);
    }
}

// Every string of up to two bytes, and every string of four bytes from the bytes where the forms
// change, comes back exactly.
TEST(SysText, EveryShortByteStringRoundTrips)
{
    std::vector<std::string> strings;
    for (int a = 1; a < 256; ++a)
    {
        strings.push_back(std::string(1, (char)a));
        for (int b = 1; b < 256; ++b)
            strings.push_back({(char)a, (char)b});
    }
    const unsigned char edges[] = {0x01, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                   0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF4, 0xF5, 0xF8, 0xFE, 0xFF};
    for (unsigned char a : edges)
        for (unsigned char b : edges)
            for (unsigned char c : edges)
                for (unsigned char d : edges)
                    strings.push_back({(char)a, (char)b, (char)c, (char)d});
    int failures = 0;
    for (const std::string& s : strings)
    {
        const std::string back = SysUtf16ToUtf8(SysUtf8ToUtf16(s.c_str()));
        if (back != s && ++failures <= 10)
            ADD_FAILURE() << Hex(s) << "came back as " << Hex(back);
    }
    EXPECT_EQ(failures, 0);
}

// Only U+DC80 to U+DCFF stand for bytes; any other unpaired surrogate is no character and becomes
// U+FFFD.
TEST(SysText, OtherUnpairedSurrogatesBecomeTheReplacementCharacter)
{
    struct Case
    {
        std::u16string wide;
        std::string bytes;
    } cases[] = {
        {Units({u'a', 0xD800, u'b'}), "a\xEF\xBF\xBD"
                                      "b"},
        {Units({u'a', 0xDBFF}), "a\xEF\xBF\xBD"},
        {Units({0xDC00}), "\xEF\xBF\xBD"},
        {Units({0xDC7F}), "\xEF\xBF\xBD"},
        {Units({0xDD00}), "\xEF\xBF\xBD"},
        {Units({0xDFFF}), "\xEF\xBF\xBD"},
        {Units({0xDC7F, 0xDC80, 0xDCFF, 0xDD00}), "\xEF\xBF\xBD\x80\xFF\xEF\xBF\xBD"},
        // A high surrogate before an escape makes a pair: the escape is then part of a character.
        {Units({0xD800, 0xDC80}), "\xF0\x90\x82\x80"},
        {Units({0xDCE9, 0xD800}), "\xE9\xEF\xBF\xBD"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SysUtf16ToUtf8(c.wide), c.bytes) << Hex(c.bytes);
        EXPECT_EQ(SysUtf16ToUtf8(c.wide.c_str()), c.bytes) << Hex(c.bytes);
    }
    EXPECT_EQ(SysUtf16ToUtf8((const WCHAR*)nullptr), "");
    EXPECT_EQ(SysUtf8ToUtf16(nullptr), u"");
}

// Text that is only shown must be valid UTF-8: a byte that is not UTF-8 shows as '?' there, while a path
// keeps it.
TEST(SysText, ShownTextReplacesEveryLoneSurrogate)
{
    const std::u16string path = SysUtf8ToUtf16("/home/Jos\xE9/\xD0\x96");
    EXPECT_EQ(SysUtf16ToUtf8(path), "/home/Jos\xE9/\xD0\x96");
    EXPECT_EQ(SysUtf16ToShownUtf8(path), "/home/Jos?/\xD0\x96");
    EXPECT_EQ(SysUtf16ToShownUtf8(Units({0xD800, 0xDC80, 0xDC00, u'x'})), "\xF0\x90\x82\x80?x");
}
