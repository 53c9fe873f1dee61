#include "controls/vga/CSlidePanel.h"
#include "tests/controls/ControlTest.h"
#include "tests/support/CTestArchive.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr DWORD PANEL_ID = 60;
constexpr DWORD PICTURE = 1400;
constexpr COLORREF RED = 0x000000FF, BLUE = 0x00FF0000, GREEN = 0x0000FF00;

// A window that fills itself with a colour.
class CFillWindow : public CWindow
{
public:
    CFillWindow(COLORREF color, bool* pDeleted = nullptr) : m_crColor(color), m_pDeleted(pDeleted) {}
    ~CFillWindow() override
    {
        if (m_pDeleted)
            *m_pDeleted = true;
    }
    void Draw(CGameSurface* pSurface, int x, int y, DWORD) override
    {
        RECT rc = {x + m_rcWindow.left, y + m_rcWindow.top, x + m_rcWindow.right, y + m_rcWindow.bottom};
        pSurface->FillRect(&rc, m_crColor);
    }

    COLORREF m_crColor;
    bool* m_pDeleted;
};

// The eased distance left after k frames of a slide over d pixels at pi / 30 per frame.
LONG Left(int d, int k)
{
    double rest = 1.0 - std::sin(k * std::numbers::pi / 30);
    return (LONG)(d * rest * rest);
}

class SlidePanelTest : public ControlTest
{
protected:
    // The panel's picture of 100 x 60: red rows above 30, blue rows below, the first column key-coloured.
    void SetUp() override
    {
        ControlTest::SetUp();
        Picture picture;
        for (int y = 0; y < 60; ++y)
            picture.push_back("K" + std::string(99, y < 30 ? 'R' : 'B'));
        m_Archive.AddStrip(PICTURE, {picture});
        m_Archive.Install();
    }

    // A panel of the root.
    void Make(CSlidePanel& panel, RECT rc, DWORD style = 0)
    {
        ASSERT_EQ(panel.CreateFromIds(PANEL_ID, &rc, &m_Root, style, PICTURE), S_OK);
        m_Root.Take();
    }

    CTestArchive m_Archive;
};
} // namespace

// 30 pixels at 2 pixels per frame: the step is pi / 30 and each frame leaves (int)(30 (1 - sin t)^2)
// to go. The edge arrives when that is below a pixel, in frame 10, and the slide ends in the next frame.
TEST_F(SlidePanelTest, EasedEdgeFrameByFrame)
{
    const RECT open = {10, 40, 110, 100}, closed = {10, 40, 110, 70};
    const std::vector<LONG> rest = {24, 18, 14, 10, 7, 5, 3, 1, 1, 0};
    CSlidePanel panel;
    Make(panel, open);
    panel.SetSlide(open, closed, 2, true, true);
    EXPECT_DOUBLE_EQ(panel.m_dStep[SLIDE_BOTTOM], std::numbers::pi / 30);
    EXPECT_FALSE(panel.m_bEdgeMoves[SLIDE_TOP]);

    panel.Close(true);
    ASSERT_TRUE(panel.IsSliding());
    for (size_t k = 0; k < rest.size(); ++k)
    {
        m_Driver.Draw();
        EXPECT_EQ(Edges(panel.m_rcCurrent), (std::vector<LONG>{10, 40, 110, 70 + rest[k]})) << k + 1;
        EXPECT_EQ(rest[k], Left(30, (int)k + 1));
        EXPECT_TRUE(panel.IsSliding()) << k + 1;
        EXPECT_EQ(Edges(panel.m_rcWindow), Edges(open)) << "the window keeps its place during the slide";
        // Nothing starts again while it slides.
        panel.Close(true);
        panel.Open(false);
    }
    m_Driver.Draw();
    EXPECT_FALSE(panel.IsSliding());
    EXPECT_TRUE(panel.IsClosed());
    EXPECT_FALSE(panel.m_bSnapshot);
    EXPECT_EQ(Edges(panel.m_rcWindow), Edges(closed));

    panel.Close(true);
    EXPECT_FALSE(panel.IsSliding()) << "already closed";
    panel.Open(true);
    for (size_t k = 0; k < rest.size(); ++k)
    {
        m_Driver.Draw();
        EXPECT_EQ(panel.m_rcCurrent.bottom, 100 - rest[k]) << k + 1;
    }
    m_Driver.Draw();
    EXPECT_FALSE(panel.IsClosed());
    EXPECT_EQ(Edges(panel.m_rcWindow), Edges(open));
    panel.Open(true);
    EXPECT_FALSE(panel.IsSliding()) << "already open";

    // Without animation the panel jumps.
    panel.Close(false);
    EXPECT_TRUE(panel.IsClosed());
    EXPECT_EQ(Edges(panel.m_rcWindow), Edges(closed));
    panel.Open(false);
    EXPECT_EQ(Edges(panel.m_rcWindow), Edges(open));
}

// The snapshot holds the open panel with its items; during a slide its rows are taken relative to the
// open rectangle, from its bottom (a drawer) or, anchored, from its top.
TEST_F(SlidePanelTest, SnapshotRowsFollowTheOpenRectangle)
{
    const RECT open = {10, 40, 110, 100}, closed = {10, 40, 110, 70};
    for (bool anchored : {false, true})
    {
        SCOPED_TRACE(anchored);
        CSlidePanel panel;
        Make(panel, open);
        RECT itemRect = {20, 50, 40, 56}; // in the panel: rows 50 to 55, blue part
        CFillWindow* pItem = new CFillWindow(GREEN);
        pItem->Create(7, &itemRect, &panel, 0);
        EXPECT_EQ(panel.AddItem(pItem), S_OK);
        panel.SetSlide(open, closed, 2, anchored, true);
        panel.Close(true);
        m_BackBuffer.Clear(0);
        m_Driver.Draw(); // 54 rows shown, at 40 to 94

        if (anchored)
        {
            EXPECT_TRUE(m_Pixels.Is(50, 69, RED));
            EXPECT_TRUE(m_Pixels.Is(50, 70, BLUE));
            EXPECT_TRUE(m_Pixels.Is(35, 90, GREEN));
        }
        else
        {
            EXPECT_TRUE(m_Pixels.Is(50, 40, RED)); // row 6
            EXPECT_TRUE(m_Pixels.Is(50, 63, RED)); // row 29
            EXPECT_TRUE(m_Pixels.Is(50, 64, BLUE));
            EXPECT_TRUE(m_Pixels.Is(35, 84, GREEN)); // item row 50
            EXPECT_TRUE(m_Pixels.Is(35, 83, BLUE));
        }
        EXPECT_TRUE(m_Pixels.Is(50, 94, 0)) << "nothing below the current rectangle";
        EXPECT_TRUE(m_Pixels.Is(5, 60, 0));
        m_Root.RemoveChild(&panel);
    }
}

TEST_F(SlidePanelTest, EdgesMoveFromEitherSideAndShortSlidesTakeAFrame)
{
    // Off the screen to the left and back: the closed rectangle lies outside the open one.
    const RECT open = {0, 0, 100, 50}, away = {-100, 0, 0, 50};
    CSlidePanel panel;
    Make(panel, open);
    panel.SetSlide(open, away, 10, true, true);
    panel.Close(true);
    m_Driver.Frames(11);
    ASSERT_TRUE(panel.IsClosed());
    EXPECT_EQ(Edges(panel.m_rcWindow), Edges(away));
    panel.Open(true);
    m_Driver.Draw();
    EXPECT_GT(panel.m_rcCurrent.left, -100);
    EXPECT_LT(panel.m_rcCurrent.left, 0);
    m_Driver.Frames(10);
    EXPECT_FALSE(panel.IsClosed());
    EXPECT_EQ(Edges(panel.m_rcWindow), Edges(open));

    // A distance below the step, and a step of 0 pixels: one frame to arrive, one to end.
    for (int32_t pixels : {4, 0})
    {
        SCOPED_TRACE(pixels);
        RECT shorter = {0, 0, 100, 49};
        panel.SetSlide(open, shorter, pixels, true, true);
        EXPECT_DOUBLE_EQ(panel.m_dStep[SLIDE_BOTTOM], std::numbers::pi / 2);
        panel.Close(true);
        m_Driver.Draw();
        EXPECT_EQ(panel.m_rcCurrent.bottom, 49);
        EXPECT_TRUE(panel.IsSliding());
        m_Driver.Draw();
        EXPECT_TRUE(panel.IsClosed());
        panel.Open(false);
    }
}

TEST_F(SlidePanelTest, ItemsBackgroundTapsAndMessages)
{
    bool deleted[3] = {};
    {
        CSlidePanel panel;
        Make(panel, RECT{0, 0, 100, 60}, 0x100);
        EXPECT_EQ(panel.AddItem(nullptr), SLIDE_NO_ITEM);
        CFillWindow* items[3];
        for (int i = 0; i < 3; ++i)
        {
            items[i] = new CFillWindow(GREEN, &deleted[i]);
            items[i]->m_nID = 70 + i;
            EXPECT_EQ(panel.AddItem(items[i]), S_OK);
        }
        EXPECT_EQ(panel.AddItem(items[1]), S_OK);
        EXPECT_EQ(panel.GetItemCount(), 3);
        EXPECT_EQ(panel.m_Children.GetSize(), 3);
        EXPECT_EQ(items[2]->m_pParent, &panel);
        EXPECT_EQ(panel.FindItem(71), items[1]);
        EXPECT_EQ(panel.FindItem(99), nullptr);
        EXPECT_EQ(panel.RemoveItem(99), MR_NO_RECEIVER);
        EXPECT_EQ(panel.RemoveItem(71), MR_HANDLED);
        EXPECT_TRUE(deleted[1]);
        EXPECT_EQ(panel.m_Children.GetSize(), 2);

        // A tap on the key-coloured first column of the picture is a background tap.
        EXPECT_EQ(panel.OnPenUp(0, 10, nullptr), S_OK);
        EXPECT_EQ(panel.OnPenUp(5, 10, nullptr), S_OK);
        EXPECT_EQ(panel.OnPenUp(500, 10, nullptr), S_OK);
        std::vector<CRecordedMessage> heard = m_Root.Take();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], (CRecordedMessage{MSG_BACKGROUND_TAP, (MSGPARAM)&panel, PANEL_ID}));
        panel.m_bVisible = FALSE;
        EXPECT_EQ(panel.OnPenUp(0, 10, nullptr), ERR_FAILED);
        panel.m_bVisible = TRUE;

        // Every message goes on to the parent, the window base's own as well.
        CWindow::SendTo(&panel, MSG_CLICKED, 1, 2);
        EXPECT_EQ(m_Root.Codes(), (std::vector<DWORD>{MSG_CLICKED}));
        EXPECT_NE(panel.GetPicture(), nullptr);
        EXPECT_EQ(CWindow::SendTo(&panel, MSG_SET_VISIBLE, FALSE, 0), MR_HANDLED);
        EXPECT_TRUE(panel.m_bVisible);
        EXPECT_FALSE(m_Root.m_bVisible) << "the parent took it";
        m_Root.m_bVisible = TRUE;
    }
    EXPECT_TRUE(deleted[0] && deleted[2]) << "the panel deletes its items";
}
