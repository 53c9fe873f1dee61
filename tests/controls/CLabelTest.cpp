/*
 * Checks how CLabel breaks a text into lines, measures, aligns, clips, colours and draws it. Most
 * tests create a label on the root window with a test font whose glyphs are solid blocks, draw one
 * frame, and compare the ink's bounding box or pixel count with figures worked out from glyph
 * width and line step. The splitting and wrapping tests read the label's line list instead and
 * need no drawing. Where a test draws more than once to count ink, the back buffer is cleared in
 * between, since old ink would be counted too.
 */
#include "controls/CLabel.h"
#include "tests/controls/ControlTest.h"
#include "tests/support/CTestArchive.h"
#include "tests/support/CTestFont.h"
#include "tools/lib/EbmWriter.h"

#include <string>

namespace
{
// The set holds a backslash and an n, the two characters that together end a line, and no real
// line break.
const WCHAR* const kChars = u" ABabcdefg\\n";

// Copies the label's lines into standard strings, so that a whole list can be compared at once.
std::vector<std::u16string> Lines(const CLabel& label)
{
    std::vector<std::u16string> lines;
    for (const CWString& line : label.m_Lines)
        lines.emplace_back(line.GetString());
    return lines;
}

// The fonts belong to the fixture and so outlive the labels, which are locals of the tests and
// keep a pointer to their font.
class LabelTest : public ControlTest
{
protected:
    // White glyphs 3 wide on an 8 pixel high font (7 rows of ink, lines 6 apart).
    CTestFont m_Plain{kChars, 3, 8, 0xFFFF, false};
    CTestFont m_Alpha{kChars, 3, 8, 0xFFFF, true};
    // Glyphs 10 wide for the wrap: five characters fill a 50 pixel label.
    CTestFont m_Wide{kChars, 10, 8, 0xFFFF, false};
};
} // namespace

// A line ends at a backslash followed by an n, and a real line break stays in the text. A pair
// directly after a split is kept as text: from three pairs and "A" come an empty line, the second
// pair as a line, and "A". A pair at the end leaves an empty last line, while an empty text has no
// lines.
TEST_F(LabelTest, SplitsAtBackslashNPairs)
{
    const struct
    {
        const char16_t* text;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"A\\nB", {u"A", u"B"}},
        {u"A\\n", {u"A", u""}},
        {u"A\\n\\nB", {u"A", u"\\nB"}},
        {u"\\n\\n\\nA", {u"", u"\\n", u"A"}},
        {u"\\n", {u"", u""}},
        {u"AB", {u"AB"}},
        {u"A\nB", {u"A\nB"}},
        {u"\\\\n", {u"\\", u""}},
        {u"A\\", {u"A\\"}},
        {u"", {}},
        {u"This will end \\nyour current game!\\nAre you sure?",
         {u"This will end ", u"your current game!", u"Are you sure?"}},
    };
    CLabel label;
    RECT rc = {0, 0, 100, 40};
    label.CreateWithFont(1, &rc, &m_Root, 0, &m_Plain, u"", LBL_ALIGN_LEFT, 0);
    for (const auto& c : cases)
    {
        label.SetText(c.text);
        EXPECT_EQ(c.lines, Lines(label))
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
    // The last case left three lines. Null keeps them, whereas an empty string would have removed
    // them.
    label.SetText((const WCHAR*)nullptr);
    EXPECT_EQ(3, label.m_Lines.GetSize()) << "a null text changes nothing";
}

// "AB" is 6 wide in a label from 10 to 60: right is 60 - 6 = 54 and centre is 10 + (50 - 6) / 2 =
// 32. A value without a known alignment draws nothing, and the low 16 bits do not matter, as
// 0x1FFFF still aligns left.
TEST_F(LabelTest, AlignsEachLineInItsRectangle)
{
    const struct
    {
        DWORD align;
        LONG left; // of the ink; 0 = none
    } aligns[] = {
        {LBL_ALIGN_LEFT, 10}, {LBL_ALIGN_RIGHT, 54}, {LBL_ALIGN_CENTER, 32}, {0, 0},
        {0x40000, 0},         {0x1FFFF, 10},
    };
    for (CTestFont* pFont : {&m_Plain, &m_Alpha})
    {
        for (const auto& a : aligns)
        {
            SCOPED_TRACE(testing::Message()
                         << (pFont->m_pAlpha ? "alpha" : "plain") << " 0x" << std::hex << a.align);
            CLabel label;
            RECT rc = {10, 20, 60, 40};
            label.CreateWithFont(1, &rc, &m_Root, WND_COLORKEY, pFont, u"AB", a.align, 0);
            // Ink from the passes before would widen the bounding box.
            m_BackBuffer.Clear(0);
            m_Driver.Draw();
            RECT ink = m_Pixels.Bounds(0);
            if (a.left == 0)
                EXPECT_EQ(Edges(RECT{}), Edges(ink));
            else
                EXPECT_EQ(Edges(RECT{a.left, 20, a.left + 6, 27}), Edges(ink));
        }
    }
}

// The step of 6 is less than the 7 rows of ink, so neighbouring lines share a row. The lines start
// at 20, 26 and 32, and the shared rows 26 and 32 are left out of the checks. The third line ends
// at row 38.
TEST_F(LabelTest, LinesStepByTheFontHeightLessTwo)
{
    CLabel label;
    RECT rc = {10, 20, 110, 60};
    label.CreateWithFont(1, &rc, &m_Root, WND_COLORKEY, &m_Plain, u"A\\nAB\\nABA", LBL_ALIGN_LEFT, 0);
    EXPECT_EQ(18, label.GetTextHeight());
    m_Driver.Draw();
    auto inkInRow = [&](int y) { return m_Pixels.Count(RECT{0, y, 240, y + 1}, RGB(255, 255, 255)); };
    EXPECT_EQ(0, inkInRow(19));
    EXPECT_EQ(3, inkInRow(20));
    EXPECT_EQ(3, inkInRow(25));
    EXPECT_EQ(6, inkInRow(27));
    EXPECT_EQ(6, inkInRow(31));
    EXPECT_EQ(9, inkInRow(33));
    EXPECT_EQ(9, inkInRow(38));
    EXPECT_EQ(0, inkInRow(39));
}

TEST_F(LabelTest, TextIsClippedToTheLabel)
{
    for (CTestFont* pFont : {&m_Plain, &m_Alpha})
    {
        SCOPED_TRACE(pFont->m_pAlpha ? "alpha" : "plain");
        CLabel label;
        // Only 4 x 4 pixels for a text of 12 x 7, so the ink must fill the label exactly and go no
        // further.
        RECT rc = {10, 20, 14, 24};
        label.CreateWithFont(1, &rc, &m_Root, WND_COLORKEY, pFont, u"ABAB", LBL_ALIGN_LEFT, 0);
        m_BackBuffer.Clear(0);
        m_Driver.Draw();
        EXPECT_EQ(Edges(rc), Edges(m_Pixels.Bounds(0)));
    }
}

// A plain font is rendered into the label's surface once per text, font or size change; a font with an
// alpha layer is drawn every frame. Recolouring the font's glyphs shows which.
TEST_F(LabelTest, RendersOnceThroughItsSurfaceOrEveryFrameWithAnAlphaFont)
{
    const struct
    {
        bool alpha;
        const char* change;
        bool red;
    } cases[] = {
        {false, "nothing", false}, {false, "text", true},   {false, "font", true}, {false, "size", true},
        {false, "move", false},    {true, "nothing", true}, {true, "move", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.alpha ? "alpha " : "plain ") << c.change);
        // The font is made anew for each case because the case paints over its glyphs.
        CTestFont font(kChars, 3, 8, 0xFFFF, c.alpha);
        CLabel label;
        RECT rc = {10, 20, 60, 40};
        label.CreateWithFont(1, &rc, &m_Root, WND_COLORKEY, &font, u"AB", LBL_ALIGN_LEFT, 0);
        EXPECT_EQ(c.alpha ? FALSE : TRUE, label.m_bUseSurface);
        // The first frame renders a plain font's text in white into the surface. Red ink later
        // means that the glyphs were read again.
        m_Driver.Draw();
        // The ink begins at row 1 of the font, so the fill leaves row 0 as it is.
        RECT glyphRows = {0, 1, font.GetWidth(), font.GetHeight()};
        font.FillRect(&glyphRows, RGB(255, 0, 0), 0, nullptr);
        std::string change = c.change;
        if (change == "text")
            label.SetText(u"BA");
        else if (change == "font")
            label.SetFont(&font, TRUE);
        else if (change == "size")
            label.SetRectXYWH(10, 20, 70, 20);
        else if (change == "move")
            label.MoveBy(0, 50);
        m_BackBuffer.Clear(0);
        m_Driver.Draw();
        // Two glyphs of 3 x 7 make 42 pixels, all in one colour or all in the other.
        EXPECT_EQ(c.red ? 6 * 7 : 0, m_Pixels.Count(m_BackBuffer.Rect(), RGB(255, 0, 0)));
        EXPECT_EQ(c.red ? 0 : 6 * 7, m_Pixels.Count(m_BackBuffer.Rect(), RGB(255, 255, 255)));
    }
}

TEST_F(LabelTest, TextColour)
{
    // A colour of 0 means that none is set, so the plain font stays white. The ground is green
    // because the default font's ink is black and would not show on a black one.
    const struct
    {
        const char* name;
        CBitmapFont* font;
        COLORREF color;
        COLORREF ink;
    } cases[] = {
        {"own plain font", &m_Plain, RGB(0, 0, 255), RGB(0, 0, 255)},
        {"own plain font, no colour", &m_Plain, 0, RGB(255, 255, 255)},
        {"alpha font keeps its colours", &m_Alpha, RGB(0, 0, 255), RGB(255, 255, 255)},
        {"default font keeps its colours", nullptr, RGB(0, 0, 255), RGB(0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLabel label;
        RECT rc = {10, 20, 110, 60};
        label.CreateWithFont(1, &rc, &m_Root, WND_COLORKEY, c.font, u"AB", LBL_ALIGN_LEFT, c.color);
        m_BackBuffer.Clear(RGB(0, 255, 0));
        m_Driver.Draw();
        // Without this check a label that drew nothing would pass the sum below, all of it ground.
        EXPECT_GT(m_Pixels.Count(rc, c.ink), 0);
        EXPECT_EQ(m_Pixels.Count(rc, c.ink) + m_Pixels.Count(rc, RGB(0, 255, 0)), 100 * 40)
            << "only ink and ground";
    }
}

// Five glyphs of 10 fill the 50 pixels, so "aa bb" just fits and "aaa bbb", at 70, breaks. The
// space at the break is dropped. A word too long for the label stays whole on its own line.
// Backslash pairs split first and each part is then wrapped, and a leading space is kept without a
// break.
TEST_F(LabelTest, GreedyWordWrap)
{
    const struct
    {
        const char16_t* text;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"aa bb cc", {u"aa bb", u"cc"}},
        {u"aaa bbb ccc ddd", {u"aaa", u"bbb", u"ccc", u"ddd"}},
        {u"aa bb cc dd ee", {u"aa bb", u"cc dd", u"ee"}},
        {u"aaaaaaa bb", {u"aaaaaaa", u"bb"}},
        {u"a bbbbbbb c", {u"a", u"bbbbbbb", u"c"}},
        {u"abcde", {u"abcde"}},
        {u"abcdef", {u"abcdef"}},
        {u"aa\\nbb cc dd", {u"aa", u"bb cc", u"dd"}},
        {u"aaa\\n bbbbb", {u"aaa", u" bbbbb"}},
        {u"a", {u"a"}},
        {u"", {}},
    };
    CLabel label;
    RECT rc = {0, 0, 50, 100};
    label.CreateWithFont(1, &rc, &m_Root, LBL_WORD_WRAP, &m_Wide, u"", LBL_ALIGN_LEFT, 0);
    for (const auto& c : cases)
    {
        label.SetText(c.text);
        EXPECT_EQ(c.lines, Lines(label))
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

TEST_F(LabelTest, AutoHeightFollowsTheLines)
{
    CLabel label;
    RECT rc = {10, 20, 60, 100};
    label.CreateWithFont(1, &rc, &m_Root, WND_COLORKEY | LBL_AUTO_HEIGHT | LBL_WORD_WRAP, &m_Wide,
                         u"aa bb cc dd", LBL_ALIGN_LEFT, 0);
    EXPECT_EQ(12, label.Height()) << "two lines of 6";
    // The surface must follow the label's height, or the added lines would have nowhere to be
    // rendered.
    EXPECT_EQ(12, label.m_TextSurface.GetHeight());
    label.SetText(u"a\\nb\\nc");
    EXPECT_EQ(18, label.Height());
    m_Driver.Draw();
    // The third line starts at 32 and has 7 rows of ink, but the label ends at 20 + 18 = 38 and
    // cuts off the last one.
    EXPECT_EQ(Edges(RECT{10, 20, 20, 38}), Edges(m_Pixels.Bounds(0))) << "the third line is drawn";
}

TEST_F(LabelTest, DefaultFontHeight)
{
    CLabel label;
    RECT rc = {0, 0, 100, 100};
    label.CreateDefaultFont(1, &rc, &m_Root, 0, u"a\\nb", LBL_ALIGN_LEFT, 0);
    EXPECT_EQ(2 * (g_pBuiltinFont->GetHeight() - 2), label.GetTextHeight());
    EXPECT_EQ(g_pBuiltinFont->GetStringWidth(u"ab"), label.GetTextWidth(CWString(u"ab")));
    EXPECT_FALSE(label.m_bEnabled) << "a label takes no stylus input";
    // The label looks the default font up at each call, so clearing the global changes its answers
    // at once.
    g_pDefaultFont = nullptr;
    EXPECT_EQ(0, label.GetTextHeight());
    EXPECT_EQ(0, label.GetTextWidth(CWString(u"ab")));
}

TEST_F(LabelTest, ReleasedSurfaceComesBack)
{
    CLabel label;
    RECT rc = {10, 20, 60, 40};
    label.CreateWithFont(1, &rc, &m_Root, WND_COLORKEY, &m_Plain, u"AB", LBL_ALIGN_LEFT, 0);
    // The answer is MR_UNHANDLED although the label acts on the message.
    EXPECT_EQ(MR_UNHANDLED, CWindow::SendTo(&label, MSG_RELEASE_SURFACES, 0, 0));
    EXPECT_FALSE(label.m_TextSurface.HasPixels());
    // Without its surface the label draws nothing. The restore message renders the text again,
    // with no call to SetText.
    m_Driver.Draw();
    EXPECT_EQ(Edges(RECT{}), Edges(m_Pixels.Bounds(0)));
    EXPECT_EQ(MR_UNHANDLED, CWindow::SendTo(&label, MSG_RESTORE_SURFACES, 0, 0));
    m_Driver.Draw();
    EXPECT_EQ(Edges(RECT{10, 20, 16, 27}), Edges(m_Pixels.Bounds(0)));
}

TEST_F(LabelTest, FontOfItsOwnFromAResource)
{
    // 161 glyphs of 2 pixels in the order of the Latin and Cyrillic set.
    const int glyphs = 161, width = 1 + glyphs * 3, height = 6;
    std::vector<WORD> pixels((size_t)width * height, COLOR_KEY_565);
    // Glyph g fills columns 1 + 3g and 2 + 3g, and the column after it keeps the colour key as a
    // separator, which makes 1 + 161 * 3 = 484 columns.
    for (int g = 0; g < glyphs; ++g)
        for (int x = 1 + g * 3; x < 3 + g * 3; ++x)
            for (int y = 0; y < height; ++y)
                pixels[(size_t)y * width + x] = 0xFFFF;
    CTestArchive archive;
    archive.AddBytes(1100, EbmWrite565(width, height, pixels), u"EBM");
    archive.Install();

    CLabel label;
    RECT rc = {10, 20, 60, 40};
    EXPECT_EQ(S_OK, label.CreateWithFontId(1, &rc, &m_Root, WND_COLORKEY, 1100, u"AB", LBL_ALIGN_LEFT, 0));
    EXPECT_TRUE(label.m_bOwnFont);
    EXPECT_TRUE(label.m_bUseSurface);
    m_Driver.Draw();
    // Two glyphs of 2 make the width of 4, and the ink is one row less than the font's height of
    // 6.
    EXPECT_EQ(Edges(RECT{10, 20, 14, 25}), Edges(m_Pixels.Bounds(0)));

    // The archive has no entry 1999. The call reports the failure, but the window part of the
    // creation has been done by then.
    CLabel missing;
    EXPECT_EQ(E_OUTOFMEMORY, missing.CreateWithFontId(2, &rc, &m_Root, 0, 1999, u"AB", LBL_ALIGN_LEFT, 0));
    EXPECT_EQ(nullptr, missing.m_pFont);
    EXPECT_EQ(&m_Root, missing.m_pParent) << "the label is still a window";
}
