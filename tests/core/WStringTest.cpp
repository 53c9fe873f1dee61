#include "core/base/CWString.h"
#include "core/base/CWStringArray.h"
#include "core/base/CodePage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
std::u16string Text(const CWString& s)
{
    return std::u16string(s.m_pData);
}
} // namespace

TEST(WString, ConstructionAndEmpty)
{
    CWString empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetAt(0), 0);
    EXPECT_EQ(Text(CWString(u'x', 3)), u"xxx");
    EXPECT_TRUE(CWString(u'x', 0).IsEmpty());
    EXPECT_TRUE(CWString(u'x', -2).IsEmpty());
    CWString copy(CWString(u"abc"));
    EXPECT_EQ(Text(copy), u"abc");
    copy.Empty();
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(WString, CutsAndSearch)
{
    const CWString abc(u"abc");
    const CWString abcd(u"abcd");
    struct Case
    {
        CWString result;
        const char16_t* expected;
        const char* what;
    };
    const Case cases[] = {
        {abc.Left(-1), u"", "Left(-1)"},         {abc.Left(0), u"", "Left(0)"},
        {abc.Left(2), u"ab", "Left(2)"},         {abc.Left(10), u"abc", "Left(10)"},
        {abc.Right(-1), u"", "Right(-1)"},       {abc.Right(2), u"bc", "Right(2)"},
        {abc.Right(10), u"abc", "Right(10)"},    {abc.Mid(5, 3), u"", "Mid(5,3)"},
        {abc.Mid(3, 1), u"", "Mid(3,1)"},        {abcd.Mid(-2, 2), u"ab", "Mid(-2,2)"},
        {abcd.Mid(1), u"bcd", "Mid(1)"},         {abcd.Mid(1, 2), u"bc", "Mid(1,2)"},
        {abcd.Mid(2, 100), u"cd", "Mid(2,100)"}, {abcd.Mid(0, -1), u"", "Mid(0,-1)"},
        {abcd.Mid(-7), u"abcd", "Mid(-7)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.result), c.expected) << c.what;

    CWString s(u"abcabc");
    EXPECT_EQ(s.Find(u'b', 0), 1);
    EXPECT_EQ(s.Find(u'b', 1), 1);
    EXPECT_EQ(s.Find(u'b', 2), 4);
    EXPECT_EQ(s.Find(u'z', 0), -1);
    EXPECT_EQ(s.Find(u'a', 6), -1);
    EXPECT_EQ(s.GetAt(6), 0);
    EXPECT_EQ(s.GetLength(), 6);
}

TEST(WString, AssignAndConcatenate)
{
    CWString s(u"ab");
    s += s; // its own text
    EXPECT_EQ(Text(s), u"abab");
    s += s.m_pData + 2;
    EXPECT_EQ(Text(s), u"ababab");
    s += u'!';
    EXPECT_EQ(Text(s), u"ababab!");
    s = s.m_pData + 4; // text inside its own buffer
    EXPECT_EQ(Text(s), u"ab!");
    s = s;
    EXPECT_EQ(Text(s), u"ab!");

    CWString t;
    WCHAR* end = t.AssignCopy(2, u"xyz");
    EXPECT_EQ(Text(t), u"xy");
    EXPECT_EQ(end, t.m_pData + 2);
    t.ConcatCopy(u"12", u"345");
    EXPECT_EQ(Text(t), u"12345");

    CWString a(u"a");
    EXPECT_EQ(Text(a + u"b"), u"ab");
    EXPECT_EQ(Text(u"b" + a), u"ba");
    EXPECT_EQ(Text(a + a), u"aa");

    EXPECT_TRUE(CWString(u"Ab") == CWString(u"Ab"));
    EXPECT_FALSE(CWString(u"Ab") != CWString(u"Ab"));
    EXPECT_TRUE(CWString(u"Ab") != CWString(u"ab"));
    EXPECT_TRUE(CWString(u"Ab") != u"Abc");
    EXPECT_TRUE(u"A" != CWString(u"Ab"));
    EXPECT_FALSE(u"Ab" != CWString(u"Ab"));

    WCHAR* buffer = t.AllocBuffer(5);
    std::memcpy(buffer, u"hello", 5 * sizeof(WCHAR));
    buffer[2] = 0;
    t.ReleaseBuffer();
    EXPECT_EQ(Text(t), u"he");
    buffer = t.AllocBuffer(4);
    std::memcpy(buffer, u"wxyz", 4 * sizeof(WCHAR));
    t.ReleaseBuffer(3);
    EXPECT_EQ(Text(t), u"wxy");
}

TEST(WString, Format)
{
    CWString s;
    s.Format(u"%05d", 42);
    EXPECT_EQ(Text(s), u"00042");
    s.Format(u"%d %d", -1, 7);
    EXPECT_EQ(Text(s), u"-1 7");
    s.Format(u"%.1f MB", 3.25);
    EXPECT_EQ(Text(s), u"3.2 MB");
    s.Format(u"%lu", 4294967295ul);
    EXPECT_EQ(Text(s), u"4294967295");
    s.Format("%u/%d", 3u, 4);
    EXPECT_EQ(Text(s), u"3/4");
    // Code-page text in the format survives.
    s.Format(u"\u0421\u0447\u0451\u0442 %d", 9);
    EXPECT_EQ(Text(s), u"\u0421\u0447\u0451\u0442 9");
    // Longer than the first 100-character buffer.
    std::u16string longFormat(150, u'x');
    longFormat += u"%d";
    s.Format(longFormat.c_str(), 12345);
    EXPECT_EQ(Text(s), std::u16string(150, u'x') + u"12345");
}

TEST(WString, AnsiConversion)
{
    struct Case
    {
        const char16_t* wide;
        const char* ansi;
    };
    const Case cases[] = {
        {u"Abc 1!", "Abc 1!"},
        {u"\u0410\u044F", "\xC0\xFF"}, // А я
        {u"\u0401\u0451", "\xA8\xB8"}, // Ё ё
        {u"\u20AC\u2116", "\x88\xB9"}, // € №
        {u"", ""},
    };
    for (const Case& c : cases)
    {
        CWString s(c.wide);
        char* ansi = s.ToAnsi();
        EXPECT_STREQ(ansi, c.ansi);
        EXPECT_EQ(std::strlen(ansi), std::strlen(c.ansi));
        delete[] ansi;
        EXPECT_STREQ(s.GetAnsi(), c.ansi);
        CWString back;
        back.AssignAnsi(c.ansi);
        EXPECT_EQ(Text(back), c.wide);
    }
    CWString foreign(u"\u00E9\u4E2Dz"); // é and a CJK character have no code
    EXPECT_STREQ(foreign.GetAnsi(), "??z");
}

TEST(CodePage, EveryByteRoundTripsAndCodesAreDistinct)
{
    bool seen[0x10000] = {};
    for (int code = 0; code < 256; ++code)
    {
        WCHAR wide = AnsiToWideChar((unsigned char)code);
        EXPECT_FALSE(seen[wide]) << std::hex << code;
        seen[wide] = true;
        EXPECT_EQ((unsigned char)WideToAnsiChar(wide), code) << std::hex << code;
    }
    EXPECT_EQ(AnsiToWideChar(0x80), 0x0402);
    EXPECT_EQ(AnsiToWideChar(0xA1), 0x040E);
    EXPECT_EQ(AnsiToWideChar(0xB3), 0x0456);
    EXPECT_EQ(AnsiToWideChar(0xBF), 0x0457);
    EXPECT_EQ(WideToAnsiChar(0x0100), '?');
    EXPECT_EQ(WideToAnsiChar(0xFFFD), '?');
}

// A name that came from the system with bytes that are not UTF-8 holds lone surrogates (U+DC80 to
// U+DCFF for the bytes); shown in the code page they are unmappable like any other character.
TEST(CodePage, LoneSurrogatesBecomeQuestionMarks)
{
    for (WCHAR ch : {(WCHAR)0xD800, (WCHAR)0xDBFF, (WCHAR)0xDC00, (WCHAR)0xDC80, (WCHAR)0xDCC0, (WCHAR)0xDCE9,
                     (WCHAR)0xDCFF, (WCHAR)0xDFFF})
        EXPECT_EQ(WideToAnsiChar(ch), '?') << std::hex << (unsigned)ch;
    const char16_t name[] = {u'J', u'o', u's', 0xDCE9, u'/', 0xD83D, 0xDE00, 0};
    CWString s(name);
    char* ansi = s.ToAnsi();
    EXPECT_STREQ(ansi, "Jos?/??");
    delete[] ansi;
    EXPECT_STREQ(s.GetAnsi(), "Jos?/??");
    char out[8];
    EXPECT_EQ(WideToAnsi(name, 8, out), 8u);
    EXPECT_STREQ(out, "Jos?/??");
}

TEST(CodePage, LetterClasses)
{
    for (WCHAR ch : {u'a', u'Z', u'\u00e9', u'\u00c0', u'\u0151', u'\u03b1', u'\u0401', u'\u044f', u'\u0491'})
        EXPECT_TRUE(IsLetterChar(ch)) << (int)ch;
    for (WCHAR ch :
         {u'0', u'9', u' ', u'_', u'-', u'\u00d7', u'\u00f7', u'\u0387', u'\u0482', u'\u2116', u'\u20ac'})
        EXPECT_FALSE(IsLetterChar(ch)) << (int)ch;
}

// What the code page keeps of a character: itself, its plain Latin letter, or nothing (0).
TEST(CodePage, CharactersAreKeptAsTheirPlainLetterWhereTheCodePageLacksThem)
{
    const struct
    {
        WCHAR ch;
        WCHAR plain; // PlainLatinLetter
        WCHAR kept;  // CodePageChar
    } cases[] = {
        {u'a', 0, u'a'},           {u'?', 0, u'?'},       {u'\u0416', 0, u'\u0416'}, // Ж
        {u'\u0451', 0, u'\u0451'},                                                   // ё
        {u'\u0402', 0, u'\u0402'},                                                   // Ђ
        {u'\u00b5', 0, u'\u00b5'},                                                   // µ has a code
        {u'\u20ac', 0, u'\u20ac'},                                                   // € too
        {u'\u00c0', u'A', u'A'},                          // À, the first of the table
        {u'\u00c5', u'A', u'A'},                          // Å
        {u'\u00c7', u'C', u'C'},                          // Ç
        {u'\u00d8', u'O', u'O'},                          // Ø
        {u'\u00e9', u'e', u'e'},                          // é
        {u'\u00eb', u'e', u'e'},                          // ë
        {u'\u00f1', u'n', u'n'},                          // ñ
        {u'\u00ff', u'y', u'y'},                          // ÿ
        {u'\u0110', u'D', u'D'},                          // Đ
        {u'\u0131', u'i', u'i'},                          // ı
        {u'\u0142', u'l', u'l'},                          // ł
        {u'\u0151', u'o', u'o'},                          // ő
        {u'\u015b', u's', u's'},                          // ś
        {u'\u010d', u'c', u'c'},                          // č
        {u'\u0178', u'Y', u'Y'},                          // Ÿ
        {u'\u017e', u'z', u'z'},                          // ž, the last plain letter
        {u'\u00c6', 0, 0},                                // Æ
        {u'\u00d0', 0, 0},                                // Ð
        {u'\u00d7', 0, 0},                                // ×
        {u'\u00de', 0, 0},                                // Þ
        {u'\u00df', 0, 0},                                // ß
        {u'\u00e6', 0, 0},                                // æ
        {u'\u0138', 0, 0},                                // ĸ
        {u'\u014b', 0, 0},                                // ŋ
        {u'\u0153', 0, 0},                                // œ
        {u'\u017f', 0, 0},                                // ſ, the end of the table
        {u'\u0180', 0, 0},                                // ƀ, past it
        {u'\u00bf', 0, 0},                                // ¿, before it
        {u'\u03b1', 0, 0},                                // α
        {u'\u4e00', 0, 0},         {(WCHAR)0xD83D, 0, 0}, // half of a character beyond 16 bits
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(PlainLatinLetter(c.ch), c.plain) << std::hex << (unsigned)c.ch;
        EXPECT_EQ(CodePageChar(c.ch), c.kept) << std::hex << (unsigned)c.ch;
    }
}

TEST(WStringArray, GrowingKeepsEveryText)
{
    CWStringArray a;
    std::vector<const WCHAR*> buffers;
    for (int i = 0; i < 2000; ++i)
    {
        CWString s;
        s.Format("item %d", i);
        ASSERT_EQ(a.Add(s), i);
        if (i == 0)
            buffers.push_back(a.m_pData[0].m_pData);
    }
    EXPECT_EQ(a.m_pData[0].m_pData, buffers[0]); // moved along, not copied
    for (int i = 0; i < 2000; ++i)
    {
        CWString expected;
        expected.Format("item %d", i);
        ASSERT_TRUE(a.m_pData[i] == expected) << i;
    }
    a.SetAtGrow(2100, CWString(u"far"));
    EXPECT_EQ(a.m_nSize, 2101);
    EXPECT_TRUE(a.m_pData[2050].IsEmpty());
    EXPECT_EQ(Text(a.m_pData[2100]), u"far");
    a.RemoveAt(0, 1000);
    EXPECT_EQ(Text(a.m_pData[0]), u"item 1000");
    a.SetSize(3);
    EXPECT_EQ(Text(a.m_pData[2]), u"item 1002");
    a.Add(a.m_pData[0]); // a value from the array itself
    EXPECT_EQ(Text(a.m_pData[3]), u"item 1000");
}

TEST(WString, ReadableString)
{
    EXPECT_FALSE(IsReadableString(nullptr, -1));
    EXPECT_TRUE(IsReadableString(u"abc", -1));
}
