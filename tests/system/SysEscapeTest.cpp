#include "platform/system/SysEscape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// A field of the registry text or of a window record holds any byte string, paths that are not UTF-8
// included, and gives it back exactly.
TEST(SysEscape, EveryByteComesBackFromAQuotedField)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += (char)c;
    const std::string cases[] = {all, "/home/Jos\xE9/bin/fizzlo", "\xC3\xA9\xED\xA0\x80\xFF", "%41[x]\"y\"",
                                 ""};
    for (const std::string& text : cases)
    {
        const std::string quoted = SysQuote(text);
        // Nothing in the field ends it, ends the line or opens a key.
        const std::string_view inside = std::string_view(quoted).substr(1, quoted.size() - 2);
        for (char c : inside)
        {
            const unsigned char u = (unsigned char)c;
            EXPECT_TRUE(u >= 0x20 && u != 0x7F && c != '"' && c != '[' && c != ']') << (int)u;
        }
        const std::string line = quoted + " tail";
        std::string_view rest = line;
        std::string read;
        ASSERT_TRUE(SysReadQuoted(&rest, &read)) << quoted;
        EXPECT_EQ(read, text);
        EXPECT_EQ(rest, " tail");
    }
}

TEST(SysEscape, EscapesOnlyWhatWouldBreakTheField)
{
    EXPECT_EQ(SysEscapeText("a\tb%\"[]\x7F"), "a%09b%25%22%5B%5D%7F");
    // Bytes above 0x7F stay as they are, whether or not they are UTF-8.
    EXPECT_EQ(SysEscapeText("Jos\xE9 \xC3\xA9"), "Jos\xE9 \xC3\xA9");
    std::string read;
    EXPECT_TRUE(SysUnescapeText("%e9%C3%a9", &read));
    EXPECT_EQ(read, "\xE9\xC3\xA9");
    EXPECT_FALSE(SysUnescapeText("%E", &read));
    EXPECT_FALSE(SysUnescapeText("%G0", &read));
}
