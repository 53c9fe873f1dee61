// What the screens show on each build's default content, read from the rendered back buffer: the rank
// of a high-score row stands on the baseline of the name beside it.
#include "core/settings/SettingsStores.h"
#include "screens/CHighScoreTable.h"
#include "screens/CHighScoreWnd.h"
#include "tests/screens/ScreenFlow.h"
#include "tests/support/CPixelReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

} // namespace

// The first row of the classic table: the rank ("1.") carved into the row's picture, the name and the
// score in their labels. The rank stands on the name's baseline (at VGA size a pixel of rounding, half a
// QVGA one, is allowed), the score on the same baseline, and the gap from the rank to the name is the
// VGA one at the QVGA scale.
TEST(ScreensLook, HighScoreRankStandsOnTheNamesBaseline)
{
    const struct
    {
        const SBuild& build;
        int slack; // pixels the rank's baseline may lie off the name's
        int scale; // VGA pixels per pixel of the build
    } cases[] = {{kVgaBuild, 1, 1}, {kQvgaBuild, 0, 2}};
    std::vector<int> gaps; // from the rank to the name, in VGA pixels
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.build.program);
        CScreenFlow flow(c.build);
        CScreenManager& m = flow.Manager();
        m.m_pClassicTable->AddScore(u"Anna", 100);
        flow.Send(CMD_INTRO_DONE);
        flow.Frame();
        flow.Send(CMD_MAINMENU_HIGHSCORES);
        flow.Frame();
        ASSERT_NE(nullptr, m.m_pClassicScoresWnd);
        for (int i = 0; i < 100 && m.m_pClassicScoresWnd->m_Labels.GetSize() == 0; ++i)
            flow.Frame();
        ASSERT_EQ(2, m.m_pClassicScoresWnd->m_Labels.GetSize()) << "the row is filled";
        flow.Frame();
        ASSERT_EQ(ST_HS_CLASSIC, flow.State());

        CPixelReader pixels(flow.BackBuffer());
        const RECT row = Rect("hs_classic_1_btn", "rect");
        const RECT name = Rect("hs_classic_score1", "nameField");
        const RECT score = Rect("hs_classic_score1", "scoreField");
        SInk rankInk = CreamIn(pixels, row.left, row.top, name.left, row.bottom);
        SInk nameInk = CreamIn(pixels, name.left, row.top, name.right, row.bottom);
        SInk scoreInk = CreamIn(pixels, score.left, row.top, score.right, row.bottom);
        ASSERT_GE(rankInk.baseline, 0) << "the rank is drawn";
        ASSERT_GE(nameInk.baseline, 0) << "the name is drawn";
        ASSERT_GE(scoreInk.baseline, 0) << "the score is drawn";
        EXPECT_LE(std::abs(rankInk.baseline - nameInk.baseline), c.slack)
            << "rank on " << rankInk.baseline << ", name on " << nameInk.baseline;
        EXPECT_EQ(nameInk.baseline, scoreInk.baseline);
        gaps.push_back((nameInk.left - rankInk.right - 1) * c.scale);
    }
    ASSERT_EQ(2u, gaps.size());
    EXPECT_GT(gaps[0], 0) << "the rank stays clear of the name";
    EXPECT_LE(std::abs(gaps[0] - gaps[1]), 2) << "VGA gap " << gaps[0] << ", QVGA gap (doubled) " << gaps[1];
}
