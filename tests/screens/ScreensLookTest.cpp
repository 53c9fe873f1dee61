// What the screens show on each build's default content, read from the rendered back buffer: the rank
// of a high-score row stands on the baseline of the name beside it, the name entry's black caret and its
// dark text stand out of the light name field from the screen's first frame, and each free place of the
// name shows as a mark of its own.
#include "core/settings/SettingsStores.h"
#include "screens/CAddHighScoreWnd.h"
#include "screens/CHighScoreTable.h"
#include "screens/CHighScoreWnd.h"
#include "screens/CPuzzleHighScoreWnd.h"
#include "tests/screens/ScreenFlow.h"
#include "tests/support/CPixelReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
RECT Rect(const char* section, const char* key)
{
    RECT rc = {};
    const CIniSection* pSection = g_GuiSettings.FindSection(section);
    EXPECT_TRUE(pSection != nullptr && pSection->GetRect(key, &rc)) << section << " " << key;
    return rc;
}

// The relative luminance of a colour, 0 for black to 1 for white.
double Luminance(COLORREF c)
{
    auto channel = [](BYTE v) {
        double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

// The contrast of two colours, 1 (none) to 21 (black on white).
double Contrast(COLORREF a, COLORREF b)
{
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The cream of the text on wood, as the 5:6:5 back buffer keeps it; the wood is far darker.
bool IsCream(COLORREF c)
{
    return GetRValue(c) >= 0xE0 && GetGValue(c) >= 0xD0 && GetBValue(c) >= 0xA0;
}

// The cream pixels of a part of the screen: the bottom of the lowest row holding one (the baseline of
// letters without descenders), their leftmost and rightmost columns; all -1 when there is none.
struct SInk
{
    int baseline = -1;
    int left = -1;
    int right = -1;
};

SInk CreamIn(const CPixelReader& pixels, LONG left, LONG top, LONG right, LONG bottom)
{
    SInk ink;
    for (LONG y = top; y < bottom; ++y)
        for (LONG x = left; x < right; ++x)
        {
            if (!IsCream(pixels.Color(x, y)))
                continue;
            ink.baseline = std::max(ink.baseline, (int)y + 1);
            ink.left = ink.left < 0 ? (int)x : std::min(ink.left, (int)x);
            ink.right = std::max(ink.right, (int)x);
        }
    return ink;
}

// The pixels of a rectangle of the back buffer, row by row.
std::vector<COLORREF> Pixels(const CPixelReader& pixels, const RECT& rc)
{
    std::vector<COLORREF> out;
    for (LONG y = rc.top; y < rc.bottom; ++y)
        for (LONG x = rc.left; x < rc.right; ++x)
            out.push_back(pixels.Color(x, y));
    return out;
}

// The colour of the middle luminance of some pixels: the colour of a field that is mostly bare.
COLORREF MiddleColour(std::vector<COLORREF> pixels)
{
    std::sort(pixels.begin(), pixels.end(),
              [](COLORREF a, COLORREF b) { return Luminance(a) < Luminance(b); });
    return pixels[pixels.size() / 2];
}

// A lost classic game whose points enter the table: the name entry, made but not drawn yet.
CAddHighScoreWnd* ReachNameEntry(CScreenFlow& flow)
{
    StartGame(flow, true);
    EndGame(flow, GWS_LOSING, 4321);
    EXPECT_EQ(ST_ENTER_NAME, flow.State());
    CAddHighScoreWnd* pEntry = flow.Manager().m_pAddScoreWnd;
    EXPECT_TRUE(pEntry == nullptr || pEntry->m_nDrawnFrames == 0) << "the name entry is not drawn yet";
    return pEntry;
}

// The name field's rectangle on the screen.
RECT FieldRect(const CEditBox& edit)
{
    RECT field = edit.m_rcWindow;
    edit.m_pParent->RectToScreen(&field);
    return field;
}
} // namespace

// Every row of both tables, the classic one and then the puzzle one as the screens take turns: the rank
// ("1." to "5.") carved into the row's picture, the name and the score in their labels stand on one
// baseline, and the gap from the rank to the name is the VGA one at the QVGA scale.
TEST(ScreensLook, HighScoreRankStandsOnTheNamesBaseline)
{
    // Names and scores without descenders: the lowest cream row of each is its baseline.
    const char16_t* const names[] = {u"Anna", u"Bob", u"Carl", u"Dirk", u"Emil"};
    const struct
    {
        const SBuild& build;
        int scale; // VGA pixels per pixel of the build
    } cases[] = {{kVgaBuild, 1}, {kQvgaBuild, 2}};
    const struct
    {
        std::string menu;
        int32_t state;
    } tables[] = {{"hs_classic", ST_HS_CLASSIC}, {"hs_puzzle", ST_HS_PUZZLE}};
    std::map<std::string, int> vgaGaps; // from the rank to the name in VGA pixels, by table and row
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.build.program);
        CScreenFlow flow(c.build);
        CScreenManager& m = flow.Manager();
        ASSERT_LE(c.build.entries, (int32_t)std::size(names));
        for (int32_t i = 0; i < c.build.entries; ++i)
        {
            m.m_pClassicTable->AddScore(names[i], 900 - 100 * i);
            m.m_pPuzzleTable->AddScore(names[i], 800 - 100 * i);
        }
        flow.Send(CMD_INTRO_DONE);
        flow.Frame();
        flow.Send(CMD_MAINMENU_HIGHSCORES);
        flow.Frame();
        for (const auto& t : tables)
        {
            SCOPED_TRACE(t.menu);
            ASSERT_TRUE(flow.RunUntil(t.state));
            auto shown = [&]() -> const CHighScoreWnd* {
                return t.state == ST_HS_CLASSIC ? m.m_pClassicScoresWnd : m.m_pPuzzleScoresWnd;
            };
            ASSERT_NE(nullptr, shown());
            for (int i = 0; i < 100 && shown()->m_Labels.GetSize() == 0; ++i)
                flow.Frame();
            ASSERT_EQ(2 * c.build.entries, shown()->m_Labels.GetSize()) << "every row is filled";
            flow.Frame();
            ASSERT_EQ(t.state, flow.State());

            CPixelReader pixels(flow.BackBuffer());
            for (int32_t n = 1; n <= c.build.entries; ++n)
            {
                SCOPED_TRACE("row " + std::to_string(n));
                const std::string rowSection = t.menu + "_" + std::to_string(n) + "_btn",
                                  fieldSection = t.menu + "_score" + std::to_string(n);
                const RECT row = Rect(rowSection.c_str(), "rect");
                const RECT name = Rect(fieldSection.c_str(), "nameField");
                const RECT score = Rect(fieldSection.c_str(), "scoreField");
                SInk rankInk = CreamIn(pixels, row.left, row.top, name.left, row.bottom);
                SInk nameInk = CreamIn(pixels, name.left, row.top, name.right, row.bottom);
                SInk scoreInk = CreamIn(pixels, score.left, row.top, score.right, row.bottom);
                ASSERT_GE(rankInk.baseline, 0) << "the rank is drawn";
                ASSERT_GE(nameInk.baseline, 0) << "the name is drawn";
                ASSERT_GE(scoreInk.baseline, 0) << "the score is drawn";
                EXPECT_EQ(rankInk.baseline, nameInk.baseline) << "the rank's and the name's baselines";
                EXPECT_EQ(nameInk.baseline, scoreInk.baseline) << "the name's and the score's baselines";
                const int gap = (nameInk.left - rankInk.right - 1) * c.scale;
                EXPECT_GT(gap, 0) << "the rank stays clear of the name";
                const std::string key = t.menu + std::to_string(n);
                if (&c.build == &kVgaBuild)
                {
                    vgaGaps[key] = gap;
                }
                else if (vgaGaps.count(key) != 0)
                {
                    EXPECT_LE(std::abs(vgaGaps[key] - gap), 2)
                        << "VGA gap " << vgaGaps[key] << ", QVGA gap (doubled) " << gap;
                }
            }
        }
    }
    EXPECT_EQ(2u * (size_t)kVgaBuild.entries, vgaGaps.size());
}

// The name entry after a lost game. From its first frame until it rests, with the caret shown, whichever
// picture of the name field lies under them (its entrance, then its resting picture): the field is light,
// so that the black caret and the dark pads stand out of it at 4.5 : 1 or more. Then, at rest, drawn once
// with the caret and once without: the pixels that differ are the caret, a line down the field. Nearly
// all of it (the pad's underscore may cross it) contrasts with the field beneath at 4.5 : 1 or more, and
// the typed text is darker than the field at that contrast too. Both with nothing typed and after a name.
TEST(ScreensLook, NameEntryCaretAndTextStandOutOfTheField)
{
    const COLORREF black = RGB(0, 0, 0);
    for (const SBuild& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        CScreenFlow flow(build);
        CAddHighScoreWnd* pEntry = ReachNameEntry(flow);
        ASSERT_NE(nullptr, pEntry);
        CEditBox& edit = pEntry->m_EditBox;
        ASSERT_EQ(&edit, g_pFocusWindow);
        const RECT field = FieldRect(edit);
        const LONG height = field.bottom - field.top;
        CPixelReader pixels(flow.BackBuffer());

        const CPopupButton* pUnder = pEntry->FindButton(IDC_ADDHS_UNDER);
        ASSERT_NE(nullptr, pUnder);
        std::set<int32_t> pictures; // the states of the field's picture that were drawn
        for (int i = 0; i < 200 && !(IsOpen(pEntry) && pictures.count(BST_RELEASED) != 0); ++i)
        {
            SCOPED_TRACE("frame " + std::to_string(pEntry->m_nDrawnFrames + 1));
            edit.m_nBlinkCounter = 0;
            flow.Driver().Draw();
            if (pUnder->m_bVisible)
                pictures.insert(pUnder->GetState());
            const std::vector<COLORREF> shown = Pixels(pixels, field);
            const COLORREF background = MiddleColour(shown);
            COLORREF pads = background; // the darkest pixel besides the caret's
            for (COLORREF c : shown)
            {
                if (c != black && Luminance(c) < Luminance(pads))
                    pads = c;
            }
            EXPECT_GE(std::count(shown.begin(), shown.end(), black), height / 2) << "the caret is drawn";
            EXPECT_GE(Contrast(black, background), 4.5) << "the caret stands out";
            EXPECT_GE(Contrast(pads, background), 4.5) << "the pads stand out";
            flow.Driver().Tick();
        }
        EXPECT_EQ(1u, pictures.count(BST_DISABLED)) << "the field's entrance was drawn";
        EXPECT_EQ(1u, pictures.count(BST_RELEASED)) << "the field came to rest";

        // One frame at rest with the caret shown or not: the field's pixels.
        auto frame = [&](bool caret) {
            edit.m_nBlinkCounter = caret ? 0 : -1;
            flow.Frame();
            return Pixels(pixels, field);
        };
        std::vector<COLORREF> emptyField;
        for (const std::u16string& typed : {std::u16string(), std::u16string(u"Anna")})
        {
            SCOPED_TRACE(typed.size());
            for (char16_t ch : typed)
                flow.Manager().DispatchChar(ch, 0);
            ASSERT_EQ(typed, std::u16string(edit.m_strText.GetString()));
            std::vector<COLORREF> on = frame(true), off = frame(false);
            ASSERT_EQ(on.size(), off.size());
            int caret = 0, clear = 0;
            for (size_t i = 0; i < on.size(); ++i)
            {
                if (on[i] == off[i])
                    continue;
                ++caret;
                EXPECT_EQ(black, on[i]) << "the caret is a black line";
                clear += Contrast(on[i], off[i]) >= 4.5 ? 1 : 0;
            }
            EXPECT_GE(caret, height / 2) << "the caret runs down the field";
            EXPECT_LE(caret, height) << "the caret is one line";
            EXPECT_GE(clear * 10, caret * 9) << clear << " of " << caret << " caret pixels stand out";
            if (emptyField.empty())
            {
                emptyField = off;
                continue;
            }
            // The text: the pixel of the name, where it changed the bare field with its pads, that differs
            // most from the field.
            const COLORREF background = MiddleColour(off);
            COLORREF text = background;
            for (size_t i = 0; i < off.size(); ++i)
            {
                if (off[i] != emptyField[i] && Contrast(off[i], background) > Contrast(text, background))
                    text = off[i];
            }
            EXPECT_LT(Luminance(text), Luminance(background)) << "dark text on a light field";
            EXPECT_GE(Contrast(text, background), 4.5);
        }
    }
}

// The free places of the name at rest, without the caret: along the row of the pads, each place is a
// mark of its own with the bare field between, five with nothing typed and one fewer for each letter.
TEST(ScreensLook, NameEntryShowsEachFreePlaceApart)
{
    for (const SBuild& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        CScreenFlow flow(build);
        CAddHighScoreWnd* pEntry = ReachNameEntry(flow);
        ASSERT_NE(nullptr, pEntry);
        UntilOpen(flow, pEntry);
        CEditBox& edit = pEntry->m_EditBox;
        const RECT field = FieldRect(edit);
        const LONG width = field.right - field.left;
        CPixelReader pixels(flow.BackBuffer());
        auto fieldWithoutCaret = [&]() {
            edit.m_nBlinkCounter = -1;
            flow.Frame();
            return Pixels(pixels, field);
        };
        std::vector<COLORREF> shown = fieldWithoutCaret();
        const COLORREF background = MiddleColour(shown);
        auto ink = [&](COLORREF c) {
            return Luminance(c) < Luminance(background) && Contrast(c, background) >= 3;
        };
        // The row of the pads: the one with the most ink while nothing is typed.
        LONG padRow = 0, most = -1;
        for (LONG y = 0; y < field.bottom - field.top; ++y)
        {
            LONG count = (LONG)std::count_if(shown.begin() + y * width, shown.begin() + (y + 1) * width, ink);
            if (count > most)
                padRow = y, most = count;
        }
        // Letters without descenders leave the row of the pads to the pads.
        for (const std::u16string& typed : {std::u16string(), std::u16string(u"Ab")})
        {
            SCOPED_TRACE(typed.size());
            for (char16_t ch : typed)
                flow.Manager().DispatchChar(ch, 0);
            ASSERT_EQ(typed, std::u16string(edit.m_strText.GetString()));
            if (!typed.empty())
                shown = fieldWithoutCaret();
            int marks = 0;
            bool inMark = false;
            for (LONG x = 0; x < width; ++x)
            {
                bool isInk = ink(shown[(size_t)(padRow * width + x)]);
                marks += isInk && !inMark ? 1 : 0;
                inMark = isInk;
            }
            EXPECT_EQ(edit.m_nMaxLength - (int32_t)typed.size(), marks) << "marks along row " << padRow;
        }
    }
}
