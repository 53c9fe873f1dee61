#include "controls/vga/CProgressBar.h"
#include "tests/support/CPixelReader.h"
#include "tests/support/KitPictures.h"

#include <gtest/gtest.h>

namespace
{
constexpr COLORREF BACKGROUND = 0x00808080;
constexpr COLORREF FRAME_FILL = 0x00FFC8C8;
constexpr COLORREF WHITE = 0x00FFFFFF;
constexpr COLORREF BAR = 0x006A240A;
constexpr COLORREF BLOCK_LINE = 0x00924C32;

// A bar over a grey background of 140 x 40: the default frame is (20, 10)-(120, 30), the bar inside it
// (22, 12)-(118, 28), 96 pixels wide.
class ProgressBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_Background.CreateSurface(0, 140, 40), S_OK);
        m_Background.FillRect(nullptr, BACKGROUND);
        ASSERT_EQ(m_Target.CreateSurface(0, 140, 40), S_OK);
        ASSERT_EQ(m_Bar.CreateCanvas(140, 40), S_OK);
    }

    // The colours of one row of the drawn bar, from x on.
    std::vector<COLORREF> Row(int y, int x, int count)
    {
        m_Target.FillRect(nullptr, 0);
        m_Bar.Draw(&m_Target);
        std::vector<COLORREF> out;
        for (int i = 0; i < count; ++i)
            out.push_back(m_Pixels.Color(x + i, y));
        return out;
    }

    CGameSurface m_Background;
    CGameSurface m_Target;
    CProgressBar m_Bar;
    CPixelReader m_Pixels{m_Target};
};

// Colours as the 5:6:5 surface keeps them.
COLORREF C(COLORREF c)
{
    return Kit565ToColor(KitColorTo565(c));
}
} // namespace

TEST_F(ProgressBarTest, FrameAndBarByPosition)
{
    ASSERT_EQ(m_Bar.Setup(&m_Background, nullptr, PB_CONTINUOUS, 0, 100, 10), S_OK);
    EXPECT_EQ(m_Bar.m_rcFrame.left, 20);
    EXPECT_EQ(m_Bar.m_rcFrame.top, 10);
    EXPECT_EQ(m_Bar.m_rcBar.right, 118);
    EXPECT_EQ(m_Bar.GetPos(), 0);

    // Position 0: the frame, outlined in white, and no bar.
    EXPECT_EQ(Row(20, 19, 4), (std::vector<COLORREF>{C(BACKGROUND), C(WHITE), C(FRAME_FILL), C(FRAME_FILL)}));
    EXPECT_EQ(Row(10, 60, 1), (std::vector<COLORREF>{C(WHITE)}));

    // Half way: 48 of the 96 pixels are filled, from the bar's left.
    m_Bar.SetPos(50);
    EXPECT_EQ(Row(20, 21, 2), (std::vector<COLORREF>{C(FRAME_FILL), C(BAR)}));
    EXPECT_EQ(Row(20, 69, 2), (std::vector<COLORREF>{C(BAR), C(FRAME_FILL)}));
    EXPECT_EQ(Row(12, 40, 1), (std::vector<COLORREF>{C(BAR)}));
    EXPECT_EQ(Row(28, 40, 1), (std::vector<COLORREF>{C(FRAME_FILL)}));

    // Below 0: the background alone.
    m_Bar.Reset();
    EXPECT_EQ(m_Bar.GetPos(), -1);
    EXPECT_EQ(Row(20, 18, 6), std::vector<COLORREF>(6, C(BACKGROUND)));
}

TEST_F(ProgressBarTest, BlocksEveryTenPixelsEndingAtTheBar)
{
    ASSERT_EQ(m_Bar.Setup(&m_Background, nullptr, 0, 0, 100, 10), S_OK);
    // 25 of 100: 24 pixels, so blocks start at 22, 32 and 42; the last one passes the filled width.
    m_Bar.SetPos(25);
    std::vector<COLORREF> row = Row(20, 22, 32);
    std::vector<COLORREF> want;
    for (int block = 0; block < 3; ++block)
    {
        want.push_back(C(BLOCK_LINE));
        want.insert(want.end(), 6, C(BAR));
        want.push_back(C(BLOCK_LINE));
        want.insert(want.end(), 2, C(FRAME_FILL));
    }
    want.insert(want.end(), 2, C(FRAME_FILL));
    EXPECT_EQ(row, want);
    EXPECT_EQ(Row(12, 25, 1), (std::vector<COLORREF>{C(BLOCK_LINE)})) << "outlined at the top";

    // Full: the last block starts at 112 and ends at the bar's edge, 118.
    m_Bar.SetPos(100);
    EXPECT_EQ(Row(20, 110, 10),
              (std::vector<COLORREF>{C(FRAME_FILL), C(FRAME_FILL), C(BLOCK_LINE), C(BAR), C(BAR), C(BAR),
                                     C(BAR), C(BLOCK_LINE), C(FRAME_FILL), C(WHITE)}));
}

TEST_F(ProgressBarTest, PositionStepsAndRanges)
{
    RECT frame = {0, 0, 44, 10};
    ASSERT_EQ(m_Bar.Setup(&m_Background, &frame, PB_CONTINUOUS, 10, 50, 15), S_OK);
    EXPECT_EQ(m_Bar.GetPos(), 10);
    EXPECT_EQ(m_Bar.SetPos(70), 10);
    EXPECT_EQ(m_Bar.GetPos(), 50);
    EXPECT_EQ(m_Bar.SetPos(-3), 50);
    EXPECT_EQ(m_Bar.GetPos(), 10);
    m_Bar.StepIt();
    m_Bar.StepIt();
    EXPECT_EQ(m_Bar.GetPos(), 40);
    m_Bar.StepIt();
    EXPECT_EQ(m_Bar.GetPos(), 50);
    EXPECT_EQ(m_Bar.SetStep(-100), 15);
    m_Bar.StepIt();
    EXPECT_EQ(m_Bar.GetPos(), 10);
    // 30 of a range of 40 starting at 10: half of the 40 pixels.
    m_Bar.SetPos(30);
    EXPECT_EQ(Row(5, 21, 2), (std::vector<COLORREF>{C(BAR), C(FRAME_FILL)}));

    // An empty range fills nothing.
    ASSERT_EQ(m_Bar.Setup(&m_Background, &frame, PB_CONTINUOUS, 7, 7, 1), S_OK);
    EXPECT_EQ(Row(5, 2, 3), std::vector<COLORREF>(3, C(FRAME_FILL)));
    EXPECT_EQ(m_Bar.Setup(nullptr, &frame, 0, 0, 1, 1), E_INVALIDARG);
}
