/*
 * Checks bitmap fonts from the picture to the table of glyph rectangles. The top row of a font
 * picture marks the cells: runs between key-coloured separators are given, from left to right, to
 * the characters of a list. The helpers draw small pictures from letters and load them as eBM
 * blocks; the tests then build the table from a plain list, a charset, archive ids or an ini
 * section. The last test follows the built-in font through process-wide pointers and needs
 * g_pBuiltinFont to be null at its start, so no earlier test in the same process may create that
 * font.
 */
#include "core/graphics/CBitmapFont.h"
#include "core/graphics/TextDrawing.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/CIniSection.h"
#include "platform/system/SysText.h"
#include "tests/support/KitPictures.h"
#include "tests/support/TestFiles.h"
#include "tools/lib/CArchiveWriter.h"
#include "tools/lib/EbmWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <zlib.h>

namespace
{
// Gives each load its own malloc copy. The tests neither reuse nor free a block after passing it
// on, not even when the load fails.
void* Block(const std::vector<BYTE>& bytes)
{
    void* p = std::malloc(bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

// A 565 eBM of a picture.
std::vector<BYTE> PictureEbm(const Picture& rows)
{
    std::vector<WORD> px;
    for (const std::string& r : rows)
        for (char c : r)
            px.push_back(PictureColor(c));
    // The width is taken from the first row, so a picture needs at least one row and all rows must
    // be equally long.
    return EbmWrite565((DWORD)rows[0].size(), (DWORD)rows.size(), px);
}

// The 20 x 5 strip: runs of 3 and 4 pixels, then a run that never closes.
const Picture kStrip = {"KWWWKWWWWKWWWWWWWWWW", "KRRRKGGGGKWWWWWWWWWW", "KRRRKGGGGKWWWWWWWWWW",
                        "KRRRKGGGGKWWWWWWWWWW", "KRRRKGGGGKWWWWWWWWWW"};

// The alpha is fully opaque and as large as the picture. A failed ASSERT leaves only this helper,
// and the calling test goes on.
void LoadWithAlpha(CBitmapFont& font, const Picture& rows)
{
    std::vector<BYTE> image = PictureEbm(rows);
    std::vector<BYTE> alpha = EbmWrite8GA((DWORD)rows[0].size(), (DWORD)rows.size(),
                                          std::vector<BYTE>(rows[0].size() * rows.size(), 255));
    ASSERT_EQ(CreateFontSurfaces(&font, 0, Block(image), image.size(), Block(alpha), alpha.size()), S_OK);
    ASSERT_NE(font.m_pAlpha, nullptr);
}

void ExpectRect(const RECT& r, LONG l, LONG t, LONG rr, LONG b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}
} // namespace

// In the strip, white runs cover columns 1 to 3 and 5 to 8. Right and bottom are exclusive, so A
// is 1 to 4 and B is 5 to 9; top is 1 because row 0 holds only the marks.
TEST(BitmapFont, GlyphScanWithAlpha)
{
    CBitmapFont font;
    LoadWithAlpha(font, kStrip);
    ASSERT_EQ(font.BuildGlyphMap(u"AB", COLOR_KEY, 0, 0), S_OK);
    EXPECT_EQ(font.m_nGlyphCount, 2);
    ExpectRect(font.m_pGlyphs['A'], 1, 1, 4, 5);
    ExpectRect(font.m_pGlyphs['B'], 5, 1, 9, 5);
    EXPECT_EQ(font.m_pDefined['A'], 1);
    EXPECT_EQ(font.m_pDefined['C'], 0);
    // A character outside the list keeps an all-zero rectangle, and m_pDefined is what tells it
    // from a mapped one.
    ExpectRect(font.m_pGlyphs['C'], 0, 0, 0, 0);
    RECT kit;
    ASSERT_TRUE(font.GetGlyph(u'B', &kit)); // the kit's table is built too
    ExpectRect(kit, 5, 1, 9, 5);

    // Doubled separators make no empty glyph; a later build clears the table first.
    CBitmapFont twice;
    // Runs start at columns 1, 6 and 10. If the separators at 3 to 5 made empty cells, y would
    // land on one of them instead of on 6 to 9.
    LoadWithAlpha(twice, {"KWWKKKWWWKWK", "KRRKKKGGGKBK"});
    ASSERT_EQ(twice.BuildGlyphMap(u"xyz", COLOR_KEY, 0, 0), S_OK);
    EXPECT_EQ(twice.m_nGlyphCount, 3);
    ExpectRect(twice.m_pGlyphs['y'], 6, 1, 9, 2);
    // One character takes only the first of the three runs, so the count follows the list and not
    // the picture.
    ASSERT_EQ(twice.BuildGlyphMap(u"Q", COLOR_KEY, 0, 0), S_OK);
    EXPECT_EQ(twice.m_nGlyphCount, 1);
    EXPECT_EQ(twice.m_pDefined['x'], 0);
    EXPECT_EQ(twice.BuildGlyphMap(u"", COLOR_KEY, 0, 0), E_INVALIDARG);
}

TEST(BitmapFont, CharsetsAndKeys)
{
    // The lists fix which cell belongs to which character. English has 95; ENRU adds 33 capitals
    // from 95 and 33 small letters from 128, which makes 161. The Russian list puts Cyrillic in
    // place of the Latin letters: 95 - 52 + 66 = 109.
    std::u16string en = CharsetList(CHARSET_EN), ru = CharsetList(CHARSET_RU),
                   enru = CharsetList(CHARSET_ENRU);
    EXPECT_EQ(en.size(), 95u);
    EXPECT_EQ(ru.size(), 109u);
    EXPECT_EQ(enru.size(), 161u);
    EXPECT_EQ(en[7], u'\'');
    EXPECT_EQ(enru[7], u'`');
    EXPECT_EQ(enru.substr(95, 8), u"АБВГДЕЁЖ");
    EXPECT_EQ(enru.substr(128, 8), u"абвгдеёж");
    EXPECT_EQ(ru.substr(0, 8), u" !\"#$%&`");
    EXPECT_EQ(ru.substr(33, 3), u"АБВ");
    EXPECT_EQ(ru.substr(66, 6), u"[\\]^_`");
    EXPECT_EQ(ru.substr(105), u"{|}~");
    EXPECT_EQ(std::u16string(CharsetList(CHARSET_EN | CHARSET_ENRU)), enru); // ENRU is checked first
    EXPECT_EQ(std::u16string(CharsetList(CHARSET_EN | CHARSET_RU)), en);
    EXPECT_EQ(std::u16string(CharsetList(0)), en);

    // A key is one byte, with Cyrillic placed as in Windows-1251, so a table of 256 entries is
    // enough; 0 means that the character has no key. The third row is the Cyrillic letter, not the
    // Latin one of the first row.
    const struct
    {
        WCHAR ch;
        BYTE key;
    } keys[] = {{u'A', 0x41}, {u'?', '?'},  {u'А', 0xC0}, {u'я', 0xFF},
                {u'Ё', 0xA8}, {u'ё', 0xB8}, {u'é', 0},    {u'\u4E00', 0}};
    for (const auto& k : keys)
        EXPECT_EQ(GlyphKey(k.ch), k.key) << (int)k.ch;

    // Cyrillic glyphs keep to their own keys: digits and capitals survive a Russian build.
    Picture rows(2, std::string(1 + 2 * 109, 'K'));
    // Each cell is one white pixel and one separator, so character i of the list starts at column
    // 1 + 2 * i.
    for (size_t i = 0; i < 109; ++i)
        rows[0][1 + 2 * i] = 'W', rows[1][1 + 2 * i] = "RGB"[i % 3];
    CBitmapFont font;
    LoadWithAlpha(font, rows);
    ASSERT_EQ(font.SetCharset(CHARSET_RU), S_OK);
    EXPECT_EQ(font.m_nGlyphCount, 109);
    // The digit 0 comes 16 places after the space, so its cell starts at column 33.
    EXPECT_EQ(font.m_pGlyphs['0'].left, 1 + 2 * 16);
    EXPECT_EQ(font.m_pGlyphs[0xC0].left, 1 + 2 * 33); // А
    EXPECT_EQ(font.m_pGlyphs[0xA8].left, 1 + 2 * 39); // Ё after Е
    RECT kit;
    ASSERT_TRUE(font.GetGlyph(u'Ё', &kit));
    EXPECT_EQ(kit.left, 1 + 2 * 39);
}

TEST(BitmapFont, SurfacesFromBlocks)
{
    CBitmapFont font;
    std::vector<BYTE> image = PictureEbm(kStrip);
    std::vector<BYTE> alpha = EbmWrite8GA(20, 5, std::vector<BYTE>(100, 128));
    EXPECT_EQ(CreateFontSurfaces(nullptr, 0, Block(image), image.size(), Block(alpha), alpha.size()),
              E_INVALIDARG);

    ASSERT_EQ(CreateFontSurfaces(&font, 0, Block(image), image.size(), Block(alpha), alpha.size()), S_OK);
    EXPECT_EQ(font.GetWidth(), 20);
    ASSERT_NE(font.m_pAlpha, nullptr);
    // Alpha 128 is stored as a 565 grey: 128 / 8 = 16 for red and blue and 128 / 4 = 32 for green,
    // which packs to 0x8410.
    EXPECT_EQ(PixelAt(*font.m_pAlpha, 3, 3), 0x8410);

    // A bad alpha leaves the font without one; no alpha block drops an earlier one.
    std::vector<BYTE> junk = {1, 2, 3};
    EXPECT_EQ(CreateFontSurfaces(&font, 0, Block(image), image.size(), Block(junk), junk.size()),
              ERR_BAD_DATA);
    EXPECT_EQ(font.m_pAlpha, nullptr);
    // Loads a good alpha again, so that the next call has one to drop.
    ASSERT_EQ(CreateFontSurfaces(&font, 0, Block(image), image.size(), Block(alpha), alpha.size()), S_OK);
    ASSERT_EQ(CreateFontSurfaces(&font, 0, Block(image), image.size(), nullptr, 0), S_OK);
    EXPECT_EQ(font.m_pAlpha, nullptr);
    EXPECT_EQ(CreateFontSurfaces(&font, 0, Block(junk), junk.size(), Block(alpha), alpha.size()),
              ERR_BAD_DATA);
    EXPECT_EQ(CreateFontSurfaces(&font, 0, nullptr, 0, nullptr, 0), E_INVALIDARG);
}

TEST(BitmapFont, FontsFromIdsAndSections)
{
    // Declared first and so destroyed last: the directory outlives the manager that uses the
    // archive in it.
    CTestDir temp;
    const auto& dir = temp.Path();
    std::u16string path = SysUtf8ToUtf16((dir / "fonts.arc").c_str());
    Picture rows(3, std::string(1 + 3 * 95, 'K'));
    // Cells are three columns wide, two white and one separator, with one cell for each of the 95
    // English characters.
    for (size_t i = 0; i < 95; ++i)
        rows[0][1 + 3 * i] = rows[0][2 + 3 * i] = 'W', rows[1][1 + 3 * i] = 'R';
    std::vector<BYTE> image = PictureEbm(rows);
    std::vector<BYTE> alpha =
        EbmWrite8GA((DWORD)rows[0].size(), 3, std::vector<BYTE>(rows[0].size() * 3, 200));
    CArchiveWriter writer;
    ASSERT_EQ(writer.AddEntry(100, u"font", u"EBM", image.data(), image.size()), S_OK);
    ASSERT_EQ(writer.AddEntry(101, u"font_a", u"EBM", alpha.data(), alpha.size()), S_OK);
    ASSERT_EQ(writer.WriteFile(path.c_str()), S_OK);
    CResourceManager manager;
    ASSERT_GE(manager.AddArchive(path.c_str()), 0);

    CBitmapFont named, unnamed, lower;
    ASSERT_EQ(CreateFontFromIds(&manager, &named, 100, 101, u"@EN"), &named);
    ASSERT_EQ(CreateFontFromIds(&manager, &unnamed, 100, 101, nullptr), &unnamed);
    EXPECT_EQ(named.m_nGlyphCount, 95);
    // Compares all 256 rectangles, unmapped ones included, to show that no list means the same as
    // @EN.
    EXPECT_EQ(std::memcmp(named.m_pGlyphs, unnamed.m_pGlyphs, 256 * sizeof(RECT)), 0);
    // The charset name is matched with case, so this is an ordinary list of three characters, and
    // n gets the third cell at column 7.
    ASSERT_EQ(CreateFontFromIds(&manager, &lower, 100, 101, u"@en"), &lower);
    EXPECT_EQ(lower.m_nGlyphCount, 3); // '@', 'e', 'n'
    EXPECT_EQ(lower.m_pGlyphs['n'].left, 1 + 3 * 2);

    CBitmapFont noAlpha, missing;
    // An alpha id of 0 asks for a font without alpha and is no error, unlike an image id that the
    // archive does not have.
    ASSERT_EQ(CreateFontFromIds(&manager, &noAlpha, 100, 0, u"@EN"), &noAlpha);
    EXPECT_EQ(noAlpha.m_pAlpha, nullptr);
    EXPECT_EQ(CreateFontFromIds(&manager, &missing, 555, 101, u"@EN"), nullptr);
    EXPECT_EQ(CreateFontFromIds(&manager, nullptr, 100, 101, u"@EN"), nullptr);

    CIniSection* section = CIniSection::NewWritable("msgbox", nullptr, 0, 256);
    ASSERT_NE(section, nullptr);
    // The section holds the ids and the list, while LoadFontFromSection is given the names of the
    // keys. A list key that is not there leads to the full English set.
    section->SetDword("text_font", 100);
    section->SetDword("text_font_a", 101);
    section->SetString("text_font_chars", CWString(u"ABC"));
    CBitmapFont fromSection;
    ASSERT_EQ(
        LoadFontFromSection(&manager, &fromSection, section, "text_font", "text_font_a", "text_font_chars"),
        &fromSection);
    EXPECT_EQ(fromSection.m_nGlyphCount, 3);
    CBitmapFont noList;
    ASSERT_EQ(LoadFontFromSection(&manager, &noList, section, "text_font", "text_font_a", "nothing"),
              &noList);
    EXPECT_EQ(noList.m_nGlyphCount, 95);
    // Without a section or the name of the image key there is nothing to load, and the result is
    // null instead of the font.
    EXPECT_EQ(LoadFontFromSection(&manager, &noList, nullptr, "text_font", nullptr, nullptr), nullptr);
    EXPECT_EQ(LoadFontFromSection(&manager, &noList, section, nullptr, nullptr, nullptr), nullptr);
    delete section;
    manager.RemoveAll();
}

// The whole life of the built-in font in one test: it is made once per process.
TEST(BuiltinFont, MadeOnceAndReleasedForGood)
{
    size_t packed = 0;
    const BYTE* stream = BuiltinFontStream(&packed);
    std::vector<BYTE> image(BUILTIN_FONT_BUFFER);
    // Goes in as the room in the buffer and comes back as the number of bytes unpacked.
    uLongf size = (uLongf)image.size();
    ASSERT_EQ(uncompress(image.data(), &size, stream, (uLong)packed), Z_OK);
    EXPECT_EQ(size, 98688u);
    EbmHeader header;
    ASSERT_EQ(CGameSurface::ReadEbmHeader(image.data(), size, &header), EBM_565);
    EXPECT_EQ(header.nWidth, 2740u);
    EXPECT_EQ(header.nHeight, 18u);
    // 2740 * 18 pixels of 2 bytes each; the other 48 of the 98688 bytes are not pixels.
    EXPECT_EQ(header.nPixelBytes, 98640u);
    EXPECT_EQ(header.nFrames, 1u);
    EXPECT_EQ(header.nFrameWidth, 2740u);
    EXPECT_EQ(header.crKey, COLOR_KEY);

    ASSERT_EQ(g_pBuiltinFont, nullptr);
    ASSERT_EQ(EnsureDefaultFont(), S_OK);
    CBitmapFont* font = g_pBuiltinFont;
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetBuiltinFont(), font);
    EXPECT_EQ(font->m_pAlpha, nullptr);
    EXPECT_EQ(font->GetColorKey(), COLOR_KEY);

    // Row 0: separator, then 161 runs of 8 white pixels 17 apart, separators to the end.
    for (LONG x = 0; x < 2740; ++x)
    {
        // The last run starts at 1 + 17 * 160 = 2721 and ends at 2728. There are as many runs as
        // characters in the ENRU list.
        bool run = x >= 1 && x < 1 + 17 * 161 && (x - 1) % 17 < 8;
        // ASSERT stops at the first wrong pixel instead of reporting up to 2740 of them.
        ASSERT_EQ(PixelAt(*font, x, 0), run ? 0xFFFF : 0xF81F) << x;
    }
    RECT r;
    ASSERT_TRUE(font->GetGlyph(u' ', &r));
    ExpectRect(r, 1, 1, 9, 18);
    ASSERT_TRUE(font->GetGlyph(u'~', &r));
    // The tilde is the last of the 95 English characters, index 94, so its cell starts at column
    // 1599.
    ExpectRect(r, 1 + 17 * 94, 1, 9 + 17 * 94, 18);
    ASSERT_TRUE(font->GetGlyph(u'\'', &r));
    // Cell 7 answers to the apostrophe, as in the English list; the Russian lists have a backtick
    // there.
    EXPECT_EQ(r.left, 1 + 17 * 7);
    EXPECT_FALSE(font->GetGlyph(u'А', &r)); // the Cyrillic cells are not mapped
    // Five glyphs of 8 pixels; the separators between the cells add nothing.
    EXPECT_EQ(font->GetStringWidth(u"Hello"), 40);

    // Points the default font at the built-in one, because the release must clear both pointers or
    // the default would be left pointing at a released font.
    g_pDefaultFont = font;
    EXPECT_EQ(ReleaseBuiltinFont(), 1);
    EXPECT_EQ(g_pBuiltinFont, nullptr);
    EXPECT_EQ(g_pDefaultFont, nullptr);
    EXPECT_EQ(GetBuiltinFont(), nullptr);
    // After the release the font is not made again: creation reports failure, and a second release
    // returns 0 because nothing is left to release.
    EXPECT_EQ(EnsureDefaultFont(), E_OUTOFMEMORY);
    EXPECT_EQ(ReleaseBuiltinFont(), 0);
}
