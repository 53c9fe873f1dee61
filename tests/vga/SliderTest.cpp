#include "controls/vga/CSlider.h"
#include "tests/controls/ControlTest.h"
#include "tests/support/CTestArchive.h"

namespace
{
constexpr DWORD SLIDER_ID = 50;
constexpr DWORD TRACK = 1300, THUMB1 = 1301, THUMB2 = 1302, ALPHA = 1303;

// A vertical slider of the root at (100, 40), 20 x 110: the default thumb is 10 x 6, so the track is
// 104 pixels long.
class SliderTest : public ControlTest
{
protected:
    void Make(CSlider& slider, DWORD style = 0, RECT rc = {100, 40, 120, 150})
    {
        ASSERT_EQ(slider.CreateFromIds(SLIDER_ID, &rc, &m_Root, style, 0, 0, 0, 0, nullptr), S_OK);
        m_Root.Take();
    }

    // What the root heard: "changed N" for a new value, or the message names.
    std::vector<std::string> Notes(const CSlider& slider)
    {
        std::vector<std::string> out;
        for (const CRecordedMessage& m : m_Root.Take())
        {
            if (m.extra != SLIDER_ID)
                out.push_back("other");
            else if (m.msg == MSG_VALUE_CHANGED)
                out.push_back("changed " + std::to_string((int32_t)(intptr_t)m.value));
            else if (m.value != (MSGPARAM)&slider)
                out.push_back("other");
            else
                out.push_back(m.msg == MSG_PRESSED    ? "pressed"
                              : m.msg == MSG_RELEASED ? "released"
                              : m.msg == MSG_CLICKED  ? "clicked"
                                                      : "other");
        }
        return out;
    }

    CTestArchive m_Archive;
};
} // namespace

TEST_F(SliderTest, RangeValueAndClamp)
{
    CSlider a, b;
    Make(a);
    Make(b);
    a.SetRange(100, 0);
    b.SetRange(0, 100);
    for (CSlider* s : {&a, &b})
    {
        EXPECT_EQ(s->m_nBase, 0);
        EXPECT_EQ(s->m_nRange, 100);
        EXPECT_EQ(s->m_nUpper, 100);
        EXPECT_EQ(s->m_nTrackLength, 104);
        EXPECT_FLOAT_EQ(s->m_fScale, 1.04f);
    }
    const struct
    {
        int32_t set, value;
        LONG thumbTop;
    } cases[] = {{50, 50, 52}, {150, 100, 104}, {-5, 0, 0}, {100, 100, 104}, {1, 1, 1}};
    for (const auto& c : cases)
    {
        a.SetValue(c.set);
        EXPECT_EQ(a.GetValue(), c.value) << c.set;
        EXPECT_EQ(a.m_ptThumb.y, c.thumbTop) << c.set;
        EXPECT_EQ(a.m_ptThumb.x, 10) << "centred across";
    }

    // A range that does not start at 0: the public value is relative value + base.
    a.SetRange(-50, 50);
    EXPECT_EQ(a.GetValue(), -50);
    a.SetValue(0);
    EXPECT_EQ(a.m_nValue, 50);
    EXPECT_EQ(a.m_ptThumb.y, 52);

    // An empty range has no scale: values stay at its one value, and a press beside the thumb divides
    // by nothing.
    a.SetRange(7, 7);
    EXPECT_EQ(a.m_fScale, 0.0f);
    a.SetValue(9);
    EXPECT_EQ(a.GetValue(), 7);
    EXPECT_EQ(a.OnPenDown(10, 90, nullptr), S_OK);
    EXPECT_EQ(a.GetValue(), 7);
    EXPECT_TRUE(Notes(a).empty());
}

TEST_F(SliderTest, StylusJumpsDragsAndStaysSilentOnTheSameValue)
{
    CSlider slider;
    Make(slider);
    slider.SetRange(0, 104); // one value per pixel
    // Beside the thumb: its start goes to the pen less half the thumb's width.
    m_Driver.PenDown(110, 40 + 65);
    EXPECT_EQ(slider.GetValue(), 60);
    m_Driver.PenUp(110, 105);
    EXPECT_EQ(Notes(slider), (std::vector<std::string>{"changed 60", "released", "clicked"}));
    // The same point again: the value does not change, and nothing is said of it.
    m_Driver.PenDown(110, 40 + 40);
    m_Driver.PenDown(110, 40 + 40); // now inside the thumb: a press
    EXPECT_EQ(Notes(slider), (std::vector<std::string>{"changed 35", "pressed"}));
    EXPECT_EQ(slider.m_nThumbState, THUMB_PRESSED);
    EXPECT_EQ(g_pCaptureWindow, &slider);

    // Dragged by 10 pixels, then beyond the end.
    m_Driver.PenMove(112, 90);
    m_Driver.PenMove(112, 90);
    m_Driver.PenMove(0, 900);
    m_Driver.PenUp(0, 900);
    EXPECT_EQ(Notes(slider), (std::vector<std::string>{"changed 45", "changed 104", "released", "clicked"}));
    EXPECT_EQ(slider.m_nThumbState, THUMB_NORMAL);
    EXPECT_EQ(g_pCaptureWindow, nullptr);

    // A double tap on the thumb clicks; beside it nothing.
    POINT centre = slider.GetThumbCentre();
    EXPECT_EQ(centre.x, 110);
    EXPECT_EQ(centre.y, 40 + 104 + 3);
    m_Driver.PenDblClick(centre.x, centre.y);
    m_Driver.PenDblClick(110, 45);
    EXPECT_EQ(Notes(slider), (std::vector<std::string>{"clicked"}));

    // Disabled: the stylus goes past it.
    slider.ForceThumbState(THUMB_DISABLED, TRUE);
    EXPECT_EQ(slider.OnPenDown(10, 10, nullptr), ERR_FAILED);
    slider.SetThumbState(THUMB_PRESSED, TRUE);
    EXPECT_EQ(slider.m_nThumbState, THUMB_DISABLED);
}

TEST_F(SliderTest, SetUpMessagesOfTheScrollPanel)
{
    CSlider slider;
    Make(slider, SBS_HORIZONTAL, {0, 0, 110, 20});
    EXPECT_FALSE(slider.m_bVertical);
    EXPECT_EQ(slider.m_nThumbWidth, 6);
    EXPECT_EQ(slider.m_nThumbHeight, 10);
    ScrollRecord record = {10, 30, 5, 25};
    EXPECT_EQ(CWindow::SendTo(&slider, MSG_SET_SCROLLINFO, (MSGPARAM)&record, 0), MR_HANDLED);
    EXPECT_EQ(slider.GetValue(), 25);
    EXPECT_EQ(slider.m_ptThumb.x, 78); // 15 of 20 values over 104 pixels
    EXPECT_EQ(CWindow::SendTo(&slider, MSG_SET_POS, (MSGPARAM)(intptr_t)12, 0), MR_HANDLED);
    EXPECT_EQ(slider.GetValue(), 12);
    // Each bound keeps the other where it was.
    EXPECT_EQ(CWindow::SendTo(&slider, MSG_SET_MIN, (MSGPARAM)(intptr_t)-10, 0), MR_HANDLED);
    EXPECT_EQ(slider.m_nBase, -10);
    EXPECT_EQ(slider.m_nRange, 40);
    EXPECT_EQ(CWindow::SendTo(&slider, MSG_SET_MAX, (MSGPARAM)(intptr_t)90, 0), MR_HANDLED);
    EXPECT_EQ(slider.m_nBase, -10);
    EXPECT_EQ(slider.m_nRange, 100);
    EXPECT_TRUE(Notes(slider).empty()) << "set-up messages are not reported";
    EXPECT_EQ(CWindow::SendTo(&slider, MSG_SET_SCROLLINFO, 0, 0), MR_UNHANDLED);
    // The window base's own messages go on to the parent as well.
    EXPECT_EQ(CWindow::SendTo(&slider, MSG_SET_VISIBLE, FALSE, 0), MR_HANDLED);
    EXPECT_TRUE(slider.m_bVisible);
    EXPECT_FALSE(m_Root.m_bVisible);
    m_Root.m_bVisible = TRUE;
    EXPECT_EQ(m_Root.Codes(), (std::vector<DWORD>{MSG_SET_SCROLLINFO, MSG_SET_VISIBLE}));
}

TEST_F(SliderTest, DefaultThumbColoursPerState)
{
    CSlider slider;
    Make(slider);
    slider.SetRange(0, 104);
    slider.SetValue(20); // thumb at (105, 60)-(115, 66) on the screen
    const struct
    {
        int32_t state;
        COLORREF fill, outer, inner;
    } cases[] = {
        {THUMB_DISABLED, 0x005A5A5A, 0x00808080, 0x006C6C6C},
        {THUMB_NORMAL, 0x005A6266, 0x00FFFFFF, 0x00DCDCDC},
        {THUMB_PRESSED, 0x00C8D0D4, 0x00000000, 0x00646464},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        slider.ForceThumbState(c.state, TRUE);
        m_BackBuffer.Clear(0x00123456);
        m_Driver.Draw();
        EXPECT_EQ(Edges(m_Pixels.Bounds(0x00123456)), (std::vector<LONG>{105, 60, 115, 66}));
        EXPECT_TRUE(m_Pixels.Is(105, 60, c.outer));
        EXPECT_TRUE(m_Pixels.Is(114, 65, c.outer));
        EXPECT_TRUE(m_Pixels.Is(106, 61, c.inner));
        EXPECT_TRUE(m_Pixels.Is(113, 64, c.inner));
        EXPECT_TRUE(m_Pixels.All(RECT{107, 62, 113, 64}, c.fill));
    }
}

TEST_F(SliderTest, ThumbPicturesSetTheThumbSize)
{
    m_Archive.AddSolidStrip(TRACK, 30, 100, {0x8410});
    m_Archive.AddSolidStrip(THUMB1, 12, 8, {0x07E0});
    m_Archive.AddStrip(THUMB2, {{"KKKKKKKKKKKKKK", "WWWWWWWWWWWWWW", "WWWWWWWWWWWWWW"}});
    m_Archive.AddSolidMask(ALPHA, 12, 8, {255});
    m_Archive.Install();
    SliderIdSet ids = {TRACK,
                       {{0, 0, {0, 1, 0, 0}}, {THUMB1, ALPHA, {0, 1, 0, 0}}, {THUMB2, 0, {0, 1, 0, 0}}}};
    CSlider slider;
    RECT rc = {0, 0, 30, 100};
    ASSERT_EQ(slider.CreateFromIdSet(SLIDER_ID, &rc, &m_Root, SBS_PIXEL_TEST, &ids), S_OK);
    EXPECT_FALSE(slider.m_bDefaultThumb);
    EXPECT_EQ(slider.m_nThumbWidth, 14);
    EXPECT_EQ(slider.m_nThumbHeight, 8);
    EXPECT_EQ(slider.m_nTrackLength, 92);
    slider.SetRange(0, 92);
    m_Driver.Draw();
    // The normal thumb is drawn through its alpha picture at its place, centred across.
    EXPECT_TRUE(m_Pixels.All(RECT{8, 0, 20, 8}, 0x0000FF00));
    EXPECT_TRUE(m_Pixels.All(RECT{0, 8, 30, 100}, 0x00808080));

    // Pressed, the thumb's top row is key-coloured: a press there is ignored.
    slider.ForceThumbState(THUMB_PRESSED, TRUE);
    EXPECT_EQ(slider.OnPenDown(10, 0, nullptr), S_OK);
    EXPECT_EQ(g_pCaptureWindow, nullptr);
    EXPECT_EQ(slider.OnPenDown(10, 1, nullptr), S_OK);
    EXPECT_EQ(g_pCaptureWindow, &slider);
    m_Driver.PenUp(0, 0);

    CWindow::SendTo(&slider, MSG_RELEASE_SURFACES, 0, 0);
    EXPECT_FALSE(slider.GetThumbImages(THUMB_NORMAL)->m_bLoaded);
    CWindow::SendTo(&slider, MSG_RESTORE_SURFACES, 0, 0);
    EXPECT_TRUE(slider.GetThumbImages(THUMB_NORMAL)->m_bLoaded);
    EXPECT_EQ(slider.GetThumbImages(THUMB_STATES), nullptr);

    // From ready sprites: the result is that of the track.
    CSlider shared;
    EXPECT_EQ(shared.CreateFromImages(SLIDER_ID + 1, &rc, &m_Root, 0, &slider.m_Track.m_Image, nullptr,
                                      &slider.m_Thumb[THUMB_NORMAL].m_Image, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(shared.m_nThumbWidth, 12);
    EXPECT_EQ(shared.GetTrackSprite()->m_pFrames, slider.GetTrackSprite()->m_pFrames);
}
