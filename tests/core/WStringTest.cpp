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

// What the code page keeps of a character: itself, its plain Latin letter, or nothing (0). A letter the
// code page has stays itself even where it decomposes (й, ї, Ѓ); a Latin letter whose canonical
// decomposition is a plain letter and marks becomes that letter, in every block that has such letters,
// and so do the stroked and dotless ones; letters of their own, other scripts and lone marks are refused.
TEST(CodePage, CharactersAreKeptAsTheirPlainLetterWhereTheCodePageLacksThem)
{
    const struct
    {
        WCHAR ch;
        WCHAR plain; // PlainLatinLetter
        WCHAR kept;  // CodePageChar
    } cases[] = {
        // The code page has them.
        {u'a', 0, u'a'},
        {u'Z', 0, u'Z'},
        {u'?', 0, u'?'},
        {u'\u0416', 0, u'\u0416'}, // Ж
        {u'\u0451', 0, u'\u0451'}, // ё, е with a diaeresis
        {u'\u0401', 0, u'\u0401'}, // Ё
        {u'\u0439', 0, u'\u0439'}, // й, и with a breve
        {u'\u0419', 0, u'\u0419'}, // Й
        {u'\u0457', 0, u'\u0457'}, // ї, і with a diaeresis
        {u'\u0407', 0, u'\u0407'}, // Ї
        {u'\u0403', 0, u'\u0403'}, // Ѓ, Г with an acute
        {u'\u045e', 0, u'\u045e'}, // ў
        {u'\u0491', 0, u'\u0491'}, // ґ
        {u'\u0402', 0, u'\u0402'}, // Ђ
        {u'\u00b5', 0, u'\u00b5'}, // µ
        {u'\u20ac', 0, u'\u20ac'}, // €
        // Latin-1.
        {u'\u00c0', u'A', u'A'}, // À
        {u'\u00c5', u'A', u'A'}, // Å
        {u'\u00c7', u'C', u'C'}, // Ç
        {u'\u00c9', u'E', u'E'}, // É
        {u'\u00e9', u'e', u'e'}, // é
        {u'\u00eb', u'e', u'e'}, // ë
        {u'\u00cd', u'I', u'I'}, // Í
        {u'\u00d1', u'N', u'N'}, // Ñ
        {u'\u00f1', u'n', u'n'}, // ñ
        {u'\u00d6', u'O', u'O'}, // Ö
        {u'\u00f3', u'o', u'o'}, // ó
        {u'\u00d8', u'O', u'O'}, // Ø, no decomposition
        {u'\u00f8', u'o', u'o'}, // ø
        {u'\u00dc', u'U', u'U'}, // Ü
        {u'\u00fa', u'u', u'u'}, // ú
        {u'\u00dd', u'Y', u'Y'}, // Ý
        {u'\u00ff', u'y', u'y'}, // ÿ
        // Latin Extended-A.
        {u'\u0102', u'A', u'A'}, // Ă
        {u'\u0105', u'a', u'a'}, // ą
        {u'\u010c', u'C', u'C'}, // Č
        {u'\u010d', u'c', u'c'}, // č
        {u'\u010f', u'd', u'd'}, // ď
        {u'\u0110', u'D', u'D'}, // Đ, no decomposition
        {u'\u0111', u'd', u'd'}, // đ
        {u'\u0119', u'e', u'e'}, // ę
        {u'\u011b', u'e', u'e'}, // ě
        {u'\u011f', u'g', u'g'}, // ğ
        {u'\u0126', u'H', u'H'}, // Ħ, no decomposition
        {u'\u0127', u'h', u'h'}, // ħ
        {u'\u0130', u'I', u'I'}, // İ, I with a dot above
        {u'\u0131', u'i', u'i'}, // ı, no decomposition
        {u'\u013f', u'L', u'L'}, // Ŀ, a compatibility decomposition only
        {u'\u0140', u'l', u'l'}, // ŀ
        {u'\u0141', u'L', u'L'}, // Ł, no decomposition
        {u'\u0142', u'l', u'l'}, // ł
        {u'\u0144', u'n', u'n'}, // ń
        {u'\u0151', u'o', u'o'}, // ő
        {u'\u0159', u'r', u'r'}, // ř
        {u'\u015a', u'S', u'S'}, // Ś
        {u'\u015f', u's', u's'}, // ş, s with a cedilla
        {u'\u0160', u'S', u'S'}, // Š
        {u'\u0161', u's', u's'}, // š
        {u'\u0163', u't', u't'}, // ţ
        {u'\u0165', u't', u't'}, // ť
        {u'\u0166', u'T', u'T'}, // Ŧ, no decomposition
        {u'\u0167', u't', u't'}, // ŧ
        {u'\u016f', u'u', u'u'}, // ů
        {u'\u0171', u'u', u'u'}, // ű
        {u'\u0178', u'Y', u'Y'}, // Ÿ
        {u'\u017b', u'Z', u'Z'}, // Ż
        {u'\u017e', u'z', u'z'}, // ž
        // Latin Extended-B.
        {u'\u01a0', u'O', u'O'}, // Ơ, O with a horn
        {u'\u01a1', u'o', u'o'}, // ơ
        {u'\u01af', u'U', u'U'}, // Ư
        {u'\u01b0', u'u', u'u'}, // ư
        {u'\u01cd', u'A', u'A'}, // Ǎ
        {u'\u01ce', u'a', u'a'}, // ǎ
        {u'\u01d2', u'o', u'o'}, // ǒ
        {u'\u01d6', u'u', u'u'}, // ǖ, u with a diaeresis and a macron
        {u'\u01e7', u'g', u'g'}, // ǧ
        {u'\u01f0', u'j', u'j'}, // ǰ
        {u'\u01fa', u'A', u'A'}, // Ǻ, A with a ring and an acute
        {u'\u0218', u'S', u'S'}, // Ș, S with a comma below
        {u'\u0219', u's', u's'}, // ș
        {u'\u021a', u'T', u'T'}, // Ț
        {u'\u021b', u't', u't'}, // ț
        {u'\u0233', u'y', u'y'}, // ȳ
        // Latin Extended Additional.
        {u'\u1e02', u'B', u'B'}, // Ḃ
        {u'\u1e0d', u'd', u'd'}, // ḍ
        {u'\u1e63', u's', u's'}, // ṣ
        {u'\u1ea1', u'a', u'a'}, // ạ
        {u'\u1ea7', u'a', u'a'}, // ầ, a with a circumflex and a grave
        {u'\u1ec4', u'E', u'E'}, // Ễ
        {u'\u1ec5', u'e', u'e'}, // ễ
        {u'\u1ed7', u'o', u'o'}, // ỗ
        {u'\u1ee3', u'o', u'o'}, // ợ, o with a horn and a dot below
        {u'\u1ef1', u'u', u'u'}, // ự
        {u'\u1ef2', u'Y', u'Y'}, // Ỳ
        {u'\u1ef9', u'y', u'y'}, // ỹ
        // Letters of their own.
        {u'\u00c6', 0, 0}, // Æ
        {u'\u00e6', 0, 0}, // æ
        {u'\u00d0', 0, 0}, // Ð, the eth (not Đ)
        {u'\u00f0', 0, 0}, // ð
        {u'\u00de', 0, 0}, // Þ
        {u'\u00fe', 0, 0}, // þ
        {u'\u00df', 0, 0}, // ß
        {u'\u1e9e', 0, 0}, // ẞ
        {u'\u0138', 0, 0}, // ĸ
        {u'\u014a', 0, 0}, // Ŋ
        {u'\u014b', 0, 0}, // ŋ
        {u'\u0152', 0, 0}, // Œ
        {u'\u0153', 0, 0}, // œ
        {u'\u017f', 0, 0}, // ſ
        {u'\u0180', 0, 0}, // ƀ
        {u'\u0253', 0, 0}, // ɓ
        // Compatibility decompositions only: ligatures, digraphs, full-width and superscript letters.
        {u'\u0132', 0, 0}, // Ĳ
        {u'\u0149', 0, 0}, // ŉ
        {u'\u01c5', 0, 0}, // ǅ
        {u'\ufb01', 0, 0}, // ﬁ
        {u'\uff21', 0, 0}, // full-width A
        {u'\u00aa', 0, 0}, // ª
        {u'\u00b2', 0, 0}, // ²
        {u'\u1e9b', 0, 0}, // ẛ, a long s with a dot above: s with a dot only by compatibility
        // Other scripts, also where they decompose.
        {u'\u03b1', 0, 0}, // α
        {u'\u03ac', 0, 0}, // ά, α with an acute
        {u'\u04d1', 0, 0}, // ӑ, а with a breve
        {u'\u04e7', 0, 0}, // ӧ
        {u'\u0400', 0, 0}, // Ѐ
        {u'\uac00', 0, 0}, // a Hangul syllable
        {u'\u4e00', 0, 0},
        // Marks typed alone, signs and halves of characters beyond 16 bits.
        {u'\u0301', 0, 0}, // acute
        {u'\u0308', 0, 0}, // diaeresis
        {u'\u031b', 0, 0}, // horn
        {u'\u0326', 0, 0}, // comma below
        {u'\u0340', 0, 0}, // grave tone mark, which decomposes to the grave
        {u'\u20dd', 0, 0}, // enclosing circle
        {u'\u00d7', 0, 0}, // ×
        {u'\u00bf', 0, 0}, // ¿
        {(WCHAR)0xD83D, 0, 0},
        {(WCHAR)0xDE00, 0, 0},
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
