/*
 * Pins down how one settings section stores text and turns it into typed values and back, using
 * Google Test. In most cases a setter or SetRaw appends a text record to a fresh writable section,
 * and a getter finds the first record with that key and parses its text. FindValue shows the
 * stored text by itself, so a setter and getter that are wrong in matching ways are still caught.
 * Entries walks the raw block without any lookup, which covers layout, order and growth. A
 * read-only section is obtained by building an image in one store and loading it into another.
 */
#include "core/base/Rects.h"
#include "core/settings/CIniSection.h"
#include "core/settings/CIniStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The caller owns the new section and the unique_ptr deletes it. The hint asks for a starting
// size; the growth test passes a small one so that the block soon has to be enlarged.
std::unique_ptr<CIniSection> Writable(int32_t hint = 64)
{
    return std::unique_ptr<CIniSection>(CIniSection::NewWritable("s", nullptr, 0, hint));
}

// Every record of the section as (key, value), checking the record layout on the way.
std::vector<std::pair<std::string, std::string>> Entries(const CIniSection& s)
{
    std::vector<std::pair<std::string, std::string>> out;
    const BYTE* p = s.m_pFirst;
    while (p < s.m_pEnd)
    {
        // The length is little-endian and counts the whole record: its own two bytes, key, NUL,
        // value, NUL, line feed and a pad byte when the sum is odd. For k=v that is 2+1+1+1+1+1 =
        // 7, stored as 8, which (1+1+6) & ~1 also gives.
        size_t length = p[0] | (p[1] << 8);
        EXPECT_EQ(length % 2, 0u);
        std::string key(reinterpret_cast<const char*>(p + 2));
        std::string value(reinterpret_cast<const char*>(p + 3 + key.size()));
        EXPECT_EQ(p[4 + key.size() + value.size()], '\n');
        EXPECT_EQ(length, (key.size() + value.size() + 6) & ~size_t(1));
        out.emplace_back(key, value);
        p += length;
    }
    // Steps by stored length have to land exactly on the end. Overshooting would mean that a
    // length disagrees with the bytes in use.
    EXPECT_EQ(p, s.m_pEnd);
    return out;
}
} // namespace

TEST(IniSection, NumberForms)
{
    auto s = Writable();
    struct Case
    {
        const char* value;
        int32_t asInt;
        DWORD asDword;
    };
    // GetInt reads base 10 and clamps to the int32_t range. GetDword also accepts a lower-case 0x
    // at the very start, wraps negative numbers and clamps at 0xFFFFFFFF. So "-2147483649" is
    // INT_MIN as an int, but 4294967296 - 2147483649 = 2147483647 as a DWORD.
    const Case cases[] = {
        {"0x1F", 0, 31},
        {"0X1F", 0, 0}, // base 10 stops at the X
        {" 0x1F", 0, 0},
        {"-1", -1, 0xFFFFFFFFu},
        {"12abc", 12, 12},
        {"abc", 0, 0},
        {"", 0, 0},
        {"2147483648", INT_MAX, 2147483648u},
        {"-2147483649", INT_MIN, 2147483647u},
        {"4294967296", INT_MAX, 0xFFFFFFFFu},
        {"0x80000000", 0, 0x80000000u},
        {"0xFFFFFFFFF", 0, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        // The first record of a key wins lookups, so each case needs a key of its own. The default
        // 77 matches no expected result, which proves that text without a number reads as 0 and is
        // not treated as missing.
        std::string key = std::string("k") + c.value;
        ASSERT_EQ(s->SetRaw(key.c_str(), c.value), 1);
        EXPECT_EQ(s->GetInt(key.c_str(), 77), c.asInt) << c.value;
        EXPECT_EQ(s->GetDword(key.c_str(), 77), c.asDword) << c.value;
    }
    EXPECT_EQ(s->GetInt("missing", 77), 77);
    EXPECT_EQ(s->GetDword("missing", 77u), 77u);
    EXPECT_EQ(s->GetDouble("missing", 2.5), 2.5);
    EXPECT_EQ(s->GetHex("missing", 5u), 5u);

    // GetHex works in base 16 with or without the prefix, so "ff" is 255 where a base 10 read
    // would stop at once and give 0.
    s->SetRaw("hex1", "ff");
    s->SetRaw("hex2", "0x1A");
    EXPECT_EQ(s->GetHex("hex1", 0), 0xFFu);
    EXPECT_EQ(s->GetHex("hex2", 0), 0x1Au);
    s->SetRaw("d1", "0.5");
    s->SetRaw("d2", " -1.5e3");
    s->SetRaw("d3", "x");
    EXPECT_EQ(s->GetDouble("d1", 9), 0.5);
    EXPECT_EQ(s->GetDouble("d2", 9), -1500.0);
    // Unparsable text gives 0.0 and not the default 9, the same rule as for the integer getters.
    EXPECT_EQ(s->GetDouble("d3", 9), 0.0);
}

TEST(IniSection, BoolAndStringForms)
{
    auto s = Writable();
    struct Case
    {
        const char* value;
        bool expected;
    };
    // A leading 1 is enough for true, whatever follows it, but the words must match as a whole and
    // in any case: "1x" is true while "yess" is not. Other numbers, such as 2, are false.
    const Case cases[] = {{"1", true},  {"10", true},   {"1x", true},    {"YES", true},
                          {"On", true}, {"TRUE", true}, {"0", false},    {"no", false},
                          {"2", false}, {"", false},    {"yess", false}, {"of", false}};
    for (const Case& c : cases)
    {
        std::string key = std::string("b_") + c.value;
        s->SetRaw(key.c_str(), c.value);
        // The default is the opposite of the expected result, so a getter that wrongly fell back
        // to it would fail on each row.
        EXPECT_EQ(s->GetBool(key.c_str(), !c.expected), c.expected) << c.value;
    }
    EXPECT_TRUE(s->GetBool("missing", true));
    EXPECT_FALSE(s->GetBool("missing", false));

    // A missing key must leave the output string as it was, so callers can preload it with their
    // own default.
    CWString text(u"unchanged");
    EXPECT_FALSE(s->GetString("missing", &text));
    EXPECT_EQ(std::u16string(text.m_pData), u"unchanged");
    const CWString cyrillic(u"\u041F\u0440\u0438\u0432\u0435\u0442 \u0451!");
    EXPECT_EQ(s->SetString("name", cyrillic), 1);
    // The UTF-16 text is stored as one byte per character in Windows-1251, where U+041F is 0xCF
    // and U+0451 is 0xB8. Reading it back must restore the same UTF-16 text.
    EXPECT_STREQ(s->FindValue("name"), "\xCF\xF0\xE8\xE2\xE5\xF2 \xB8!");
    EXPECT_TRUE(s->GetString("name", &text));
    EXPECT_TRUE(text == cyrillic);
}

TEST(IniSection, MultiNumberForms)
{
    auto s = Writable();
    s->SetRaw("r4", "1 2 3 4");
    s->SetRaw("r2", "10 20");
    s->SetRaw("c1", "255 0 128");
    s->SetRaw("c2", "300 0 0");
    s->SetRaw("c3", "-1 -1 -1");

    RECT r{9, 9, 9, 9};
    ASSERT_TRUE(s->GetRect("r4", &r));
    // GetRect takes the numbers as x, y, width and height: right is 1+3 = 4 and bottom is 2+4 = 6.
    // GetRectLTRB below reads the same text as four edges.
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{1, 2, 4, 6}));
    ASSERT_TRUE(s->GetRect("r2", &r));
    // Numbers that are absent count as 0, so "10 20" is an empty rectangle at (10, 20) and nothing
    // of the previous result remains.
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{10, 20, 10, 20}));
    ASSERT_TRUE(s->GetRectLTRB("r4", &r));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{1, 2, 3, 4}));
    RECT untouched{5, 6, 7, 8};
    EXPECT_FALSE(s->GetRect("missing", &untouched));
    EXPECT_EQ(untouched.left, 5);

    COLORREF c = 0;
    ASSERT_TRUE(s->GetColor("c1", &c));
    // A COLORREF holds red in its low byte, then green, then blue: 255 0 128 becomes 0x008000FF.
    EXPECT_EQ(c, 0x008000FFu);
    ASSERT_TRUE(s->GetColor("c2", &c));
    // Components are cut to their low byte, not clamped: 300 - 256 = 44 = 0x2C, and -1 below
    // becomes 0xFF.
    EXPECT_EQ(c, 0x0000002Cu);
    ASSERT_TRUE(s->GetColor("c3", &c));
    EXPECT_EQ(c, 0x00FFFFFFu);

    int32_t eight[8];
    s->SetRaw("e", "1 -2 3");
    ASSERT_TRUE(s->GetInts8("e", eight));
    EXPECT_EQ(std::vector<int32_t>(eight, eight + 8), (std::vector<int32_t>{1, -2, 3, 0, 0, 0, 0, 0}));

    s->SetRaw("x", "3");
    s->SetRaw("w", "4");
    s->SetRaw("h", "x");
    // This form reads four separate keys. The missing y and the unparsable h both count as 0, so
    // right is 3+4 = 7 and bottom is 0, although r held 1 2 3 4 before.
    s->GetRectXYWH(&r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{3, 0, 7, 0}));
}

TEST(IniSection, SettersRoundTrip)
{
    auto s = Writable();
    const RECT rect{-5, 7, 100, 240};
    RECT back{};
    EXPECT_EQ(s->SetRectLTRB("ltrb", rect), 1);
    EXPECT_STREQ(s->FindValue("ltrb"), "-5 7 100 240");
    ASSERT_TRUE(s->GetRectLTRB("ltrb", &back));
    EXPECT_EQ(RectsDiffer(&rect, &back), 0);
    EXPECT_EQ(s->SetRect("xywh", rect), 1);
    // SetRect is the inverse of GetRect and stores a size instead of the far corner: 100 - (-5) =
    // 105 wide and 240 - 7 = 233 high.
    EXPECT_STREQ(s->FindValue("xywh"), "-5 7 105 233");
    ASSERT_TRUE(s->GetRect("xywh", &back));
    EXPECT_EQ(RectsDiffer(&rect, &back), 0);

    const double doubles[] = {0.1, -2.5, 1.0 / 3.0, 1e300, -4.9e-300, 123456.789};
    for (size_t i = 0; i < std::size(doubles); ++i)
    {
        std::string key = "d" + std::to_string(i);
        ASSERT_EQ(s->SetDouble(key.c_str(), doubles[i]), 1);
        // The tolerance is relative to the value, because a fixed one would be meaningless across
        // 1e300 and 4.9e-300. Exact equality is not promised for text that went through decimal
        // digits.
        EXPECT_NEAR(s->GetDouble(key.c_str(), 0), doubles[i], std::abs(doubles[i]) * 1e-14)
            << s->FindValue(key.c_str());
    }
    s->SetDouble("one", 1.0);
    EXPECT_STREQ(s->FindValue("one"), "1");

    s->SetColor("color", RGB(1, 2, 3));
    EXPECT_STREQ(s->FindValue("color"), "1 2 3");
    s->SetPoint("point", POINT{-1, 2});
    POINT p{};
    ASSERT_TRUE(s->GetPoint("point", &p));
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, 2);
    s->SetBool("t", true);
    s->SetBool("f", false);
    EXPECT_STREQ(s->FindValue("t"), "1");
    EXPECT_STREQ(s->FindValue("f"), "0");
    s->SetDword("dw", 0xFFFFFFFFu);
    EXPECT_STREQ(s->FindValue("dw"), "4294967295");
    EXPECT_EQ(s->GetDword("dw", 0), 0xFFFFFFFFu);
    // The extremes show that neither sign nor range is lost on the way through text.
    const int32_t four[4] = {INT_MIN, -1, 0, INT_MAX};
    s->SetInts4("four", four);
    int32_t fourBack[4];
    ASSERT_TRUE(s->GetInts4("four", fourBack));
    EXPECT_EQ(std::vector<int32_t>(fourBack, fourBack + 4), std::vector<int32_t>(four, four + 4));
    const int32_t eight[8] = {1, 2, 3, 4, 5, 6, 7, -8};
    s->SetInts8("eight", eight);
    EXPECT_STREQ(s->FindValue("eight"), "1 2 3 4 5 6 7 -8");
}

TEST(IniSection, ListsAndBinary)
{
    auto s = Writable();
    const int32_t values[] = {4, -5, 6};
    ASSERT_EQ(s->SetIntList("list", values, 3), 1);
    EXPECT_STREQ(s->FindValue("list"), "3 4 -5 6");
    CDynArray<int32_t> list;
    // The array starts larger than the stored list, so the read has to shrink it to three elements
    // as well as fill it.
    list.SetSize(9);
    ASSERT_TRUE(s->GetIntList("list", &list));
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.end()), (std::vector<int32_t>{4, -5, 6}));
    s->SetRaw("short", "4 1 2");
    ASSERT_TRUE(s->GetIntList("short", &list));
    // The leading number is the count and decides the size. Elements that the text does not supply
    // are 0, and a negative count gives an empty list while the read still succeeds.
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.end()), (std::vector<int32_t>{1, 2, 0, 0}));
    s->SetRaw("none", "-3 1");
    ASSERT_TRUE(s->GetIntList("none", &list));
    EXPECT_EQ(list.m_nSize, 0);

    // A damaged count reads as the most a record can hold, not as gigabytes of zeros.
    s->SetRaw("huge", "2147483647 5 6");
    ASSERT_TRUE(s->GetIntList("huge", &list));
    // The limit is 65535, the largest value of the two-byte record length. The numbers present are
    // still read and the rest are zeros.
    ASSERT_EQ(list.m_nSize, 65535);
    EXPECT_EQ(list.m_pData[1], 6);
    EXPECT_EQ(list.m_pData[65534], 0);
    CDynArray<POINT> hugePoints;
    ASSERT_TRUE(s->GetPointList("huge", &hugePoints));
    ASSERT_EQ(hugePoints.m_nSize, 65535);
    EXPECT_EQ(hugePoints.m_pData[0].y, 6);
    // A null buffer asks GetIntArray to allocate the array with new[] and report its size. The
    // caller then owns it and must use delete[].
    int32_t* hugeArray = nullptr;
    int32_t hugeCount = 0;
    ASSERT_TRUE(s->GetIntArray("huge", &hugeArray, &hugeCount));
    EXPECT_EQ(hugeCount, 65535);
    EXPECT_EQ(hugeArray[0], 5);
    delete[] hugeArray;

    s->SetRaw("points", "2 1 2 3 4");
    CDynArray<POINT> points;
    ASSERT_TRUE(s->GetPointList("points", &points));
    ASSERT_EQ(points.m_nSize, 2);
    EXPECT_EQ(points.m_pData[1].x, 3);
    EXPECT_EQ(points.m_pData[1].y, 4);

    int32_t fixed[3] = {};
    int32_t* buffer = fixed;
    int32_t count = 2;
    EXPECT_FALSE(s->GetIntArray("list", &buffer, &count)); // 3 do not fit in 2
    count = 5;
    ASSERT_TRUE(s->GetIntArray("list", &buffer, &count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<int32_t>(fixed, fixed + 3), (std::vector<int32_t>{4, -5, 6}));
    int32_t* allocated = nullptr;
    count = 0;
    ASSERT_TRUE(s->GetIntArray("list", &allocated, &count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(allocated[2], 6);
    delete[] allocated;

    // What SetBinary writes, GetBinary reads; both cases of digits count.
    const BYTE bytes[] = {0x00, 0x0F, 0xAB, 0xFF, 0x10};
    ASSERT_EQ(s->SetBinary("bin", bytes, 5), 1);
    EXPECT_STREQ(s->FindValue("bin"), "000fabff10");
    // GetBinary follows the same null-buffer rule and returns the number of bytes, here 5 from ten
    // digits.
    BYTE* read = nullptr;
    ASSERT_EQ(s->GetBinary("bin", &read, 0), 5);
    EXPECT_EQ(std::memcmp(read, bytes, 5), 0);
    delete[] read;
    s->SetRaw("upper", "AbC");
    BYTE two[2] = {0x55, 0x55};
    BYTE* twoBuffer = two;
    // Three digits need two bytes, since an odd digit still takes a whole one. A capacity of 1 is
    // therefore refused with -2, which differs from -1 for a missing key.
    EXPECT_EQ(s->GetBinary("upper", &twoBuffer, 1), -2);
    ASSERT_EQ(s->GetBinary("upper", &twoBuffer, 2), 2);
    EXPECT_EQ(two[0], 0xAB);
    EXPECT_EQ(two[1], 0xC0); // odd digit count: low half 0
    EXPECT_EQ(s->GetBinary("missing", &twoBuffer, 2), -1);
}

TEST(IniSection, ErrorCodes)
{
    auto s = Writable();
    const BYTE byte = 1;
    const int32_t one = 1;
    struct Case
    {
        int32_t result;
        int32_t expected;
        const char* what;
    };
    const std::string huge(70000, 'v');
    // The calls run while this table is being initialised, in order, and the loop below only
    // compares results. -4 stands for a bad key or bad binary arguments, -5 for a value or list
    // that cannot be stored, and -1 for a key that is not there.
    const Case cases[] = {
        {s->SetRaw(nullptr, "v"), -4, "SetRaw null key"},
        {s->SetRaw("k", nullptr), -5, "SetRaw null value"},
        {s->SetRaw("k", huge.c_str()), -5, "SetRaw record too long"},
        {s->SetInt(nullptr, 1), -4, "SetInt null key"},
        {s->SetString(nullptr, CWString(u"x")), -4, "SetString null key"},
        {s->SetBinary(nullptr, &byte, 1), -4, "SetBinary null key"},
        {s->SetBinary("k", nullptr, 1), -4, "SetBinary null data"},
        {s->SetBinary("k", &byte, 0), -4, "SetBinary count 0"},
        {s->SetIntList(nullptr, &one, 1), -4, "SetIntList null key"},
        {s->SetIntList("k", nullptr, 1), -5, "SetIntList null values"},
        {s->SetIntList("k", &one, 0), -5, "SetIntList count 0"},
        {s->RemoveKey(nullptr), -4, "RemoveKey null key"},
        {s->RemoveKey("missing"), -1, "RemoveKey missing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    // A refused call must leave no partial record behind.
    EXPECT_EQ(s->GetUsedBytes(), 0);

    // The first entry of a key wins; setting again appends.
    s->SetInt("k", 1);
    s->SetInt("k", 2);
    s->SetInt("j", 3);
    EXPECT_EQ(s->GetInt("k", 0), 1);
    EXPECT_EQ(s->RemoveKey("k"), 1);
    // Removing a key takes out its first record only, so the later value 2 comes to light.
    EXPECT_EQ(s->GetInt("k", 0), 2);
    EXPECT_EQ(Entries(*s), (std::vector<std::pair<std::string, std::string>>{{"k", "2"}, {"j", "3"}}));
    EXPECT_EQ(s->Clear(), 1);
    EXPECT_EQ(s->GetUsedBytes(), 0);
    EXPECT_EQ(s->FindValue("j"), nullptr);
}

TEST(IniSection, ReadOnlySectionRefusesEveryChange)
{
    CIniStore writer;
    writer.NewFile(FALSE);
    int32_t index = writer.AddSection(0, "ro", 64);
    writer.SetInt(index, "a", 1);
    BYTE* image = nullptr;
    int32_t size = 0;
    ASSERT_EQ(writer.BuildImage(0, &image, &size), 1);

    CIniStore store;
    // The store takes over the image, so there is no free here. A section parsed from an image is
    // read-only, unlike one made by AddSection.
    ASSERT_EQ(store.LoadFromMemory(image, size, u"mem"), 0);
    CIniSection* s = store.FindSection("ro");
    ASSERT_NE(s, nullptr);
    std::vector<BYTE> before(s->m_pFirst, s->m_pEnd);
    const BYTE byte = 1;
    const int32_t four[4] = {};
    // The arguments are valid and "a" exists, so -2 can only come from the read-only state.
    const int32_t results[] = {
        s->SetRaw("b", "1"),         s->SetInt("b", 1),       s->SetBool("b", true),
        s->SetDword("b", 1),         s->SetDouble("b", 1),    s->SetString("b", CWString(u"x")),
        s->SetRectLTRB("b", RECT{}), s->SetRect("b", RECT{}), s->SetColor("b", 0),
        s->SetPoint("b", POINT{}),   s->SetInts4("b", four),  s->SetBinary("b", &byte, 1),
        s->SetIntList("b", four, 1), s->RemoveKey("a"),       s->Clear(),
    };
    for (int32_t r : results)
        EXPECT_EQ(r, -2);
    EXPECT_EQ(std::vector<BYTE>(s->m_pFirst, s->m_pEnd), before);
    EXPECT_EQ(s->GetInt("a", 0), 1);
}

TEST(IniSection, GrowthFitsEveryRecord)
{
    auto s = Writable(16);
    std::vector<std::pair<std::string, std::string>> expected;
    for (int i = 0; i < 1000; ++i)
    {
        std::string key = "key" + std::to_string(i);
        std::string value(i % 37, (char)('a' + i % 26));
        // Values run from 0 to 36 characters, so empty values and both padded and unpadded records
        // occur while the block is growing.
        ASSERT_EQ(s->SetRaw(key.c_str(), value.c_str()), 1);
        expected.emplace_back(key, value);
    }
    // A record larger than the whole block: growing by doubling alone would leave it too little room.
    std::string big(s->m_nCapacity + 100, 'Z');
    // Beyond the 16-bit record length SetRaw would refuse the record, and the test would no longer
    // be about growth.
    ASSERT_LT(big.size(), 65000u);
    ASSERT_EQ(s->SetRaw("big", big.c_str()), 1);
    expected.emplace_back("big", big);
    EXPECT_EQ(Entries(*s), expected);
    EXPECT_LE(s->GetUsedBytes(), s->m_nCapacity);
    // A writable block begins with the section's name, so growth has to carry the name along and
    // keep m_pName valid.
    EXPECT_STREQ(s->m_pName, "s");

    // A full small block followed by a record between one and two block sizes.
    auto t = Writable(1024);
    // The record takes (1 + capacity - 8 + 6) & ~1 bytes, which fills the block to within two
    // bytes.
    std::string fill(t->m_nCapacity - 8, 'f');
    ASSERT_EQ(t->SetRaw("f", fill.c_str()), 1);
    // This record needs 1506 bytes. With a capacity of 1024, one doubling would leave about 1026
    // free, so the new size has to take the record into account.
    std::string mid(1500, 'm');
    ASSERT_EQ(t->SetRaw("m", mid.c_str()), 1);
    EXPECT_STREQ(t->FindValue("m"), mid.c_str());
    EXPECT_STREQ(t->FindValue("f"), fill.c_str());
}

TEST(IniSection, KeysAreListedAsFarAsLookupsReach)
{
    auto s = Writable();
    EXPECT_TRUE(s->GetKeys().empty());
    ASSERT_EQ(s->SetRaw("2", "a"), 1);
    ASSERT_EQ(s->SetRaw("1", "b"), 1);
    ASSERT_EQ(s->SetRaw("2", "c"), 1); // set twice: listed twice, the first still wins lookups
    ASSERT_EQ(s->SetRaw("tail", "d"), 1);
    std::vector<std::string> keys;
    for (const char* key : s->GetKeys())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"2", "1", "2", "tail"}));

    // A record whose length runs past the end stops the walk, as it stops a lookup.
    BYTE* third = s->m_pFirst;
    // Three steps from the first record lead to the fourth one, "tail".
    for (int i = 0; i < 3; ++i)
        third += third[0] | (third[1] << 8);
    // The low length byte becomes 254 while the record really has 10 bytes, so it now claims to
    // reach past the end.
    third[0] = 0xFE;
    EXPECT_EQ(s->GetKeys().size(), 3u);
    EXPECT_EQ(s->FindValue("tail"), nullptr);
    EXPECT_STREQ(s->FindValue("2"), "a");
}
