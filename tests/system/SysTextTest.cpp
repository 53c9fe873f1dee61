#include "platform/system/SysText.h"

#include <gtest/gtest.h>

TEST(SysText, RoundTripsBmpAndAstralCharacters)
{
    const std::u16string text = u"a\u00e9\u0416\u20ac\U0001F600z";
    std::string utf8 = SysUtf16ToUtf8(text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(SysUtf8ToUtf16(utf8.c_str()), text);
}

TEST(SysText, MalformedInputBecomesReplacementCharacter)
{
    struct Case
    {
        const char* utf8;
        std::u16string expected;
    } cases[] = {
        {"\xC3", u"\uFFFD"},            // cut sequence
        {"\x80x", u"\uFFFDx"},          // lone continuation byte
        {"\xC0\xAF", u"\uFFFD"},        // overlong form
        {"\xED\xA0\x80", u"\uFFFD"},    // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"} // above U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(SysUtf8ToUtf16(c.utf8), c.expected) << c.utf8;

    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(SysUtf16ToUtf8(lone), "a\xEF\xBF\xBD"
                                    "b");
    EXPECT_EQ(SysUtf16ToUtf8((const WCHAR*)nullptr), "");
}
