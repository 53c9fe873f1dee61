#include "controls/vga/CScrollBar.h"
#include "tests/controls/ControlTest.h"
#include "tests/support/CTestArchive.h"

namespace
{
constexpr DWORD BAR_ID = 40;
constexpr DWORD TRACK = 1200, THUMB0 = 1201, THUMB1 = 1202, THUMB2 = 1203, KEYED_THUMB = 1204;
constexpr COLORREF TRACK_COLOR = 0x00808080;  // grey
constexpr COLORREF THUMB1_COLOR = 0x0000FF00; // green
constexpr COLORREF THUMB2_COLOR = 0x000000FF; // red

class ScrollBarTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        m_Archive.AddSolidStrip(TRACK, 20, 100, {0x8410});
        m_Archive.AddSolidStrip(THUMB0, 2, 2, {0x001F});
        m_Archive.AddSolidStrip(THUMB1, 2, 2, {0x07E0});
        m_Archive.AddSolidStrip(THUMB2, 2, 2, {0xF800});
        // Left half key-coloured.
        m_Archive.AddStrip(KEYED_THUMB, {{"KW", "KW"}});
        m_Archive.Install();
    }

    // A bar of the root at (100, 50), 20 x 100 (vertical) unless given.
    void Make(CScrollBar& bar, DWORD style = 0, RECT rc = {100, 50, 120, 150}, DWORD thumb1 = THUMB1)
    {
        ASSERT_EQ(bar.CreateFromIds(BAR_ID, &rc, &m_Root, style, TRACK, THUMB0, thumb1, THUMB2, 3), S_OK);
        m_Root.Take();
    }

    static void Set(CScrollBar& bar, int32_t min, int32_t max, int32_t pos)
    {
        ScrollRecord record = {min, max, 0, pos};
        bar.SetScrollInfo(record);
    }

    // The positions the root heard of.
    std::vector<int32_t> Changes()
    {
        std::vector<int32_t> out;
        for (const CRecordedMessage& m : m_Root.Take())
            out.push_back(m.msg == MSG_SCROLL_CHANGED && m.extra == BAR_ID ? (int32_t)(intptr_t)m.value
                                                                           : -9999);
        return out;
    }

    CTestArchive m_Archive;
};
} // namespace

TEST_F(ScrollBarTest, ThumbSizeAndScaleFollowTheRange)
{
    const struct
    {
        const char* what;
        DWORD style;
        RECT rc;
        int32_t min, max, pos;
        std::vector<LONG> thumb;
        float scale;
    } cases[] = {
        {"range fits the track", 0, {0, 0, 20, 100}, 0, 50, 0, {0, 0, 20, 50}, 1.0f},
        {"range fits, placed", 0, {0, 0, 20, 100}, 0, 50, 30, {0, 30, 20, 80}, 1.0f},
        {"longer range: a 10 pixel thumb", 0, {0, 0, 20, 100}, 0, 200, 0, {0, 0, 20, 10}, 0.45f},
        {"longer range, at the end", 0, {0, 0, 20, 100}, 0, 200, 200, {0, 90, 20, 100}, 0.45f},
        {"a minimum other than 0", 0, {0, 0, 20, 100}, 100, 150, 120, {0, 20, 20, 70}, 1.0f},
        {"negative range start", 0, {0, 0, 20, 100}, -200, 0, -100, {0, 45, 20, 55}, 0.45f},
        {"horizontal", SBS_HORIZONTAL, {0, 0, 100, 20}, 0, 50, 10, {10, 0, 60, 20}, 1.0f},
        {"empty range", 0, {0, 0, 20, 100}, 5, 5, 5, {0, 0, 20, 0}, 1.0f},
        {"bar shorter than the least thumb", 0, {0, 0, 20, 8}, 0, 5, 3, {0, 0, 20, 8}, 0.2f},
        {"bar of exactly the least thumb", 0, {0, 0, 20, 10}, 0, 100, 100, {0, 0, 20, 10}, 0.01f},
        {"bar of one pixel", 0, {0, 0, 20, 1}, 0, 1, 1, {0, 0, 20, 1}, 1.0f},
        {"position beyond the range stays on the track",
         0,
         {0, 0, 20, 100},
         0,
         50,
         80,
         {0, 50, 20, 100},
         1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CScrollBar bar;
        Make(bar, c.style, c.rc);
        Set(bar, c.min, c.max, c.pos);
        EXPECT_EQ(Edges(bar.m_rcThumb), c.thumb);
        EXPECT_FLOAT_EQ(bar.m_fScale, c.scale);
        EXPECT_GT(bar.m_fScale, 0.0f);
        // Whatever the bar, dragging anywhere keeps the thumb on it and the position in the range.
        m_Driver.PenDown(c.rc.left + 1, c.rc.top + 1);
        m_Driver.PenMove(400, 600);
        m_Driver.PenMove(-400, -600);
        m_Driver.PenUp(0, 0);
        EXPECT_GE(bar.m_rcThumb.left, 0);
        EXPECT_GE(bar.m_rcThumb.top, 0);
        EXPECT_LE(bar.m_rcThumb.right, bar.Width());
        EXPECT_LE(bar.m_rcThumb.bottom, bar.Height());
        if (c.max > c.min)
        {
            EXPECT_GE(bar.m_Scroll.nPos, c.min);
            EXPECT_LE(bar.m_Scroll.nPos, c.max);
        }
        CWindowTreeReset::Clear();
        g_pRootWindow = &m_Root;
    }
}

TEST_F(ScrollBarTest, DraggingReportsPositionsFromTheMinimum)
{
    CScrollBar bar;
    Make(bar);
    Set(bar, 100, 150, 100); // thumb 50 pixels at the top
    // Pressed inside the thumb, dragged 20 pixels down.
    m_Driver.PenDown(110, 60);
    EXPECT_EQ(bar.m_nThumbState, THUMB_PRESSED);
    EXPECT_EQ(g_pCaptureWindow, &bar);
    m_Driver.PenMove(110, 80);
    m_Driver.PenMove(111, 80); // across the axis only: no change
    m_Driver.PenMove(110, 500);
    m_Driver.PenUp(110, 500);
    EXPECT_EQ(bar.m_nThumbState, THUMB_NORMAL);
    EXPECT_EQ(g_pCaptureWindow, nullptr);
    EXPECT_EQ(Changes(), (std::vector<int32_t>{120, 150}));
    EXPECT_EQ(bar.m_Scroll.nPos, 150);

    // A press beside the thumb moves the thumb's start there.
    m_Driver.PenDown(110, 60);
    EXPECT_EQ(bar.m_rcThumb.top, 10);
    EXPECT_EQ(Changes(), (std::vector<int32_t>{110}));
    m_Driver.PenUp(110, 60);

    // Set from outside: no notification, kept on the track.
    EXPECT_EQ(CWindow::SendTo(&bar, MSG_SET_POS, (MSGPARAM)(intptr_t)130, 0), MR_HANDLED);
    EXPECT_EQ(bar.m_rcThumb.top, 30);
    EXPECT_EQ(bar.m_Scroll.nPos, 130);
    EXPECT_EQ(CWindow::SendTo(&bar, MSG_SET_POS, (MSGPARAM)(intptr_t)1000, 0), MR_HANDLED);
    EXPECT_EQ(bar.m_rcThumb.top, 50);
    EXPECT_EQ(bar.m_Scroll.nPos, 150);
    ScrollRecord record = {0, 200, 0, 100};
    EXPECT_EQ(CWindow::SendTo(&bar, MSG_SET_SCROLLINFO, (MSGPARAM)&record, 0), MR_HANDLED);
    EXPECT_EQ(Edges(bar.m_rcThumb), (std::vector<LONG>{0, 45, 20, 55}));
    EXPECT_TRUE(Changes().empty());

    // A listener hears instead of the parent; other messages go to the parent.
    CRecordingWindow listener;
    bar.m_pListener = &listener;
    m_Driver.PenDown(110, 140);
    EXPECT_EQ(listener.Codes(), (std::vector<DWORD>{MSG_SCROLL_CHANGED}));
    EXPECT_TRUE(Changes().empty());
    m_Driver.PenUp(110, 140);
    EXPECT_EQ(CWindow::SendTo(&bar, MSG_SET_SCROLLINFO, 0, 0), MR_UNHANDLED);
    EXPECT_EQ(CWindow::SendTo(&bar, 12345, 1, 2), MR_UNHANDLED);
    // The window base's own messages go on to the parent as well.
    EXPECT_EQ(CWindow::SendTo(&bar, MSG_SET_VISIBLE, FALSE, 0), MR_HANDLED);
    EXPECT_TRUE(bar.m_bVisible);
    EXPECT_FALSE(m_Root.m_bVisible);
    m_Root.m_bVisible = TRUE;
    EXPECT_EQ(m_Root.Codes(), (std::vector<DWORD>{MSG_SET_SCROLLINFO, 12345, MSG_SET_VISIBLE}));
    bar.m_pListener = nullptr;
}

TEST_F(ScrollBarTest, DisabledThumbAndDrawing)
{
    CScrollBar bar;
    Make(bar, SBS_HIDE_EMPTY);
    Set(bar, 0, 50, 0);
    m_Driver.Frame();
    // The track, and the thumb picture stretched over the thumb's 20 x 50 pixels.
    EXPECT_TRUE(m_Pixels.All(RECT{100, 50, 120, 100}, THUMB1_COLOR));
    EXPECT_TRUE(m_Pixels.All(RECT{100, 100, 120, 150}, TRACK_COLOR));

    // Pressed, the thumb shows the pressed picture.
    m_Driver.PenDown(110, 60);
    m_Driver.Frame();
    EXPECT_TRUE(m_Pixels.All(RECT{100, 50, 120, 100}, THUMB2_COLOR));
    m_Driver.PenUp(110, 60);

    // Disabled: the stylus goes past it and only a forced state changes it.
    bar.ForceThumbState(THUMB_DISABLED);
    EXPECT_EQ(bar.OnPenDown(5, 5, nullptr), ERR_FAILED);
    EXPECT_EQ(bar.OnPenMove(5, 5, nullptr), ERR_FAILED);
    bar.SetThumbState(THUMB_PRESSED);
    bar.OnKeyDown(KEY_A, 0);
    EXPECT_EQ(bar.m_nThumbState, THUMB_DISABLED);
    bar.ForceThumbState(7);
    EXPECT_EQ(bar.m_nThumbState, THUMB_DISABLED) << "3 or more is 0";
    bar.ForceThumbState(THUMB_NORMAL);
    bar.OnKeyDown(KEY_A, 0);
    EXPECT_EQ(bar.m_nThumbState, THUMB_PRESSED);
    bar.OnKeyUp(KEY_A, 0);
    EXPECT_EQ(bar.m_nThumbState, THUMB_NORMAL);

    // An empty range with SBS_HIDE_EMPTY draws nothing; without the style the track stays.
    Set(bar, 3, 3, 3);
    m_BackBuffer.Clear(0);
    m_Driver.Frame();
    EXPECT_EQ(m_Pixels.Count(RECT{100, 50, 120, 150}, TRACK_COLOR), 0);
    bar.m_nStyle &= ~SBS_HIDE_EMPTY;
    m_Driver.Frame();
    EXPECT_TRUE(m_Pixels.All(RECT{100, 50, 120, 150}, TRACK_COLOR));

    EXPECT_NE(bar.GetThumbSprite(THUMB_PRESSED), nullptr);
    EXPECT_EQ(bar.GetThumbSprite(3), nullptr);
    // Dropped and restored with the surfaces.
    CWindow::SendTo(&bar, MSG_RELEASE_SURFACES, 0, 0);
    EXPECT_EQ(bar.GetTrackSprite(), nullptr);
    CWindow::SendTo(&bar, MSG_RESTORE_SURFACES, 0, 0);
    EXPECT_NE(bar.GetTrackSprite(), nullptr);
    EXPECT_EQ(m_Root.Codes(), (std::vector<DWORD>{MSG_RELEASE_SURFACES, MSG_RESTORE_SURFACES}));
}

// The pixel test reads the thumb's picture at the bar's coordinates, not where the stretched drawing
// puts it; a point beyond the picture is never transparent.
TEST_F(ScrollBarTest, PixelTestReadsTheThumbPictureAtBarCoordinates)
{
    CScrollBar bar;
    Make(bar, SBS_PIXEL_TEST, {100, 50, 120, 150}, KEYED_THUMB);
    const struct
    {
        int32_t pos; // 0: the thumb at 0..50 of the bar, 50: at 50..100
        int x, y;
        bool ignored;
    } cases[] = {
        {0, 0, 0, true},    // the picture's key-coloured column
        {0, 0, 1, true},    //
        {0, 1, 1, false},   // its white column
        {0, 5, 20, false},  // beyond the 2 x 2 picture, though drawn stretched it shows the key colour
        {50, 0, 60, false}, // the thumb lower down: the picture is not read there
        {50, 1, 1, false},  // outside the thumb: the thumb jumps there
    };
    for (const auto& c : cases)
    {
        Set(bar, 0, 50, c.pos);
        EXPECT_EQ(bar.OnPenDown(c.x, c.y, nullptr), S_OK);
        EXPECT_EQ(bar.m_nThumbState, c.ignored ? THUMB_NORMAL : THUMB_PRESSED)
            << c.pos << " " << c.x << "," << c.y;
        EXPECT_EQ(g_pCaptureWindow, c.ignored ? nullptr : &bar);
        CWindow::SetCapture(nullptr);
        bar.ForceThumbState(THUMB_NORMAL);
    }
}
