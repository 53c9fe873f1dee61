/*
 * Checks a picture control that takes its picture and optional alpha mask from settings keys or
 * from ready sprites. The fixture installs an archive of small solid pictures, and a helper
 * creates the control under the root from a section's keys. Running frames and sampling one pixel
 * then turns the animation into a list of colours, while other tests check the window rectangle,
 * the result codes and the sprites themselves.
 */
#include "controls/CImageCtrl.h"
#include "tests/controls/ControlTest.h"
#include "tests/support/CTestArchive.h"
#include "tests/support/CTestSettings.h"

namespace
{
class ImageCtrlTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        m_Archive.AddSolidStrip(1000, 10, 10, {0xF800, 0x07E0, 0x001F}); // three frames
        // Four by two pixels; mask 1002 has the same size, while 1003 is larger, so a test can
        // tell which of the two set the control's size.
        m_Archive.AddStrip(1001, {{"KKWW", "KKWW"}});                    // magenta left half
        m_Archive.AddSolidMask(1002, 4, 2, {255});
        m_Archive.AddSolidMask(1003, 6, 4, {255});
        m_Archive.Install();
    }

    // A picture control from the section keys, child of the root.
    HRESULT Make(CImageCtrl& image, const std::string& keys, DWORD style = 0)
    {
        // Emptied first, so that keys from an earlier row cannot carry over into this one.
        m_Settings.Store().Clear();
        m_Settings.Add("[pic]\n" + keys);
        return image.CreateFromSection(5, nullptr, &m_Root, style, m_Settings.Section("pic"));
    }

    // The colour at (x, y) over the next frames.
    std::vector<COLORREF> Drawn(int frames, int x, int y)
    {
        std::vector<COLORREF> drawn;
        // Each step runs a frame before sampling, so the animation moves on and a second call
        // continues where the first stopped.
        for (int i = 0; i < frames; ++i)
        {
            m_Driver.Frame();
            drawn.push_back(m_Pixels.Color(x, y));
        }
        return drawn;
    }

    CTestArchive m_Archive;
    CTestSettings m_Settings;
};

const COLORREF RED = RGB(255, 0, 0), GREEN = RGB(0, 255, 0), BLUE = RGB(0, 0, 255);
} // namespace

TEST_F(ImageCtrlTest, SpeedFromTheSection)
{
    // A picture frame stays for image_speed + 1 ticks, so 2 holds red for three; a missing key
    // acts like 0. The value -1 does not speed things up: red stays for four ticks.
    const struct
    {
        const char* keys;
        std::vector<COLORREF> drawn;
    } cases[] = {
        {"", {RED, GREEN, BLUE, RED}},
        {"image_speed=0\n", {RED, GREEN, BLUE, RED}},
        {"image_speed=2\n", {RED, RED, RED, GREEN, GREEN, GREEN, BLUE}},
        {"image_speed=-1\n", {RED, RED, RED, RED, GREEN}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        CImageCtrl image;
        ASSERT_EQ(S_OK, Make(image, std::string("image=1000\n") + c.keys));
        EXPECT_EQ(c.drawn, Drawn((int)c.drawn.size(), 5, 5));
    }
}

TEST_F(ImageCtrlTest, SizeAndPlace)
{
    // The keys give x, y, width and height. A zero size is taken from the picture, or from the
    // mask if there is no picture: 20 30 0 0 with mask 1003 ends at 26, 34. A mask alone draws
    // nothing, and a missing mask gives an error but leaves the picture visible.
    const struct
    {
        const char* keys;
        HRESULT result;
        RECT rect;
        bool drawn;
    } cases[] = {
        {"image=1000\n", S_OK, {0, 0, 10, 10}, true},
        {"image_rect=20 30 0 0\nimage=1000\n", S_OK, {20, 30, 30, 40}, true},
        {"image_rect=20 30 4 5\nimage=1000\n", S_OK, {20, 30, 24, 35}, true},
        {"image_rect=20 30 0 0\nimage_a=1003\n", S_OK, {20, 30, 26, 34}, false},
        {"image_rect=20 30 0 0\nimage=1001\nimage_a=1003\n", S_OK, {20, 30, 24, 32}, true},
        {"image_rect=20 30 0 0\n", S_OK, {20, 30, 20, 30}, false},
        {"image_rect=20 30 0 0\nimage=1999\n", E_INVALIDARG, {20, 30, 20, 30}, false},
        {"image_rect=20 30 0 0\nimage=1000\nimage_a=1009\n", ERR_NO_RESOURCE, {20, 30, 30, 40}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        CImageCtrl image;
        EXPECT_EQ(c.result, Make(image, c.keys));
        EXPECT_EQ(Edges(c.rect), Edges(image.m_rcWindow));
        EXPECT_EQ(&m_Root, image.m_pParent) << "created whatever the loads did";
        m_BackBuffer.Clear(0);
        m_Driver.Draw();
        EXPECT_EQ(c.drawn, m_Pixels.Bounds(0).right > 0);
    }
    // A null section, unlike a picture that fails to load, stops the creation before the control
    // gets a parent.
    CImageCtrl none;
    RECT rc = {0, 0, 5, 5};
    EXPECT_EQ(E_INVALIDARG, none.CreateFromSection(1, &rc, &m_Root, 0, nullptr));
    EXPECT_EQ(nullptr, none.m_pParent);
}

TEST_F(ImageCtrlTest, AlphaPictureIgnoresTheColourKey)
{
    const struct
    {
        const char* keys;
        DWORD style;
        bool magentaDrawn;
    } cases[] = {
        {"image=1001\n", WND_COLORKEY, false},
        {"image=1001\n", 0, true},
        {"image=1001\nimage_a=1002\n", WND_COLORKEY, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.keys << c.style);
        CImageCtrl image;
        ASSERT_EQ(S_OK, Make(image, c.keys, c.style));
        // Blue is neither the key colour nor white, so pixels the control skips cannot pass for
        // drawn ones.
        m_BackBuffer.Clear(BLUE);
        m_Driver.Draw();
        EXPECT_EQ(c.magentaDrawn, m_Pixels.All(RECT{0, 0, 2, 2}, COLOR_KEY));
        EXPECT_TRUE(m_Pixels.All(RECT{2, 0, 4, 2}, RGB(255, 255, 255)));
    }
}

TEST_F(ImageCtrlTest, TakesNoStylusInput)
{
    CImageCtrl image;
    ASSERT_EQ(S_OK, Make(image, "image=1000\n"));
    // Make passes style 0 here, so both the disabled state and WND_NOPEN come from the control
    // itself.
    EXPECT_FALSE(image.m_bEnabled);
    EXPECT_EQ(WND_NOPEN, image.m_nStyle & WND_NOPEN);
}

TEST_F(ImageCtrlTest, ReadySpritesKeepTheirAnimation)
{
    CSprite picture;
    ASSERT_EQ(S_OK, picture.LoadArchive(m_Archive.Archive(), 1000));
    picture.SetAnimation(1, 1, 1, 0, 0);
    // Playback starts at the blue frame with two ticks per frame, then wraps to red, which shows
    // that the control took over both position and speed.
    picture.SetFrame(2);
    CImageCtrl image;
    RECT rc = {0, 0, 0, 0};
    EXPECT_EQ(S_OK, image.CreateFromImages(1, &rc, &m_Root, 0, &picture, nullptr));
    EXPECT_EQ(IMAGE_FROM_SPRITE, image.m_nImageId);
    EXPECT_EQ(Edges(RECT{0, 0, 10, 10}), Edges(image.m_rcWindow));
    EXPECT_EQ((std::vector<COLORREF>{BLUE, BLUE, RED, RED, GREEN}), Drawn(5, 5, 5));
    EXPECT_EQ(&image.m_Image, image.GetImageSprite());
    EXPECT_EQ(nullptr, image.GetAlphaSprite());

    CImageCtrl alphaOnly;
    EXPECT_EQ(S_OK, alphaOnly.CreateFromImages(2, &rc, &m_Root, 0, nullptr, &picture));
    EXPECT_EQ(nullptr, alphaOnly.GetAlphaSprite()) << "an alpha picture only comes with a picture";
}

TEST_F(ImageCtrlTest, RestartAnimations)
{
    CImageCtrl image;
    ASSERT_EQ(S_OK, Make(image, "image=1000\n"));
    // Backward from red, the first frame, the next one is blue, the last.
    image.RestartAnimations(1, 0, -1, 0);
    EXPECT_EQ((std::vector<COLORREF>{RED, BLUE, GREEN, RED, BLUE}), Drawn(5, 5, 5)) << "backward, looping";
    // Goes on from green, the frame due next, instead of returning to red. Blue on the fifth tick
    // shows that playback stops at the last frame; a loop would be back at red.
    image.RestartAnimations(1, 1, 1, 1);
    EXPECT_EQ((std::vector<COLORREF>{GREEN, GREEN, BLUE, BLUE, BLUE}), Drawn(5, 5, 5)) << "forward, once";
}

TEST_F(ImageCtrlTest, ReleasedPicturesComeBackWithTheirAnimation)
{
    CImageCtrl image;
    ASSERT_EQ(S_OK, Make(image, "image=1000\nimage_a=1003\nimage_speed=2\n"));
    // MR_UNHANDLED is expected although the control acts on the message. The cache must be empty
    // afterwards, so no frame set is still held there.
    EXPECT_EQ(MR_UNHANDLED, CWindow::SendTo(&image, MSG_RELEASE_SURFACES, 0, 0));
    EXPECT_EQ(nullptr, image.GetImageSprite());
    EXPECT_EQ(nullptr, image.GetAlphaSprite());
    EXPECT_EQ(0, g_FrameSetCache.GetCount());
    m_Driver.Draw();
    EXPECT_EQ(Edges(RECT{}), Edges(m_Pixels.Bounds(0)));
    EXPECT_EQ(MR_UNHANDLED, CWindow::SendTo(&image, MSG_RESTORE_SURFACES, 0, 0));
    ASSERT_NE(nullptr, image.GetImageSprite());
    EXPECT_NE(nullptr, image.GetAlphaSprite());
    // Samples (3, 3) because mask 1003 is only 6 by 4 pixels and does not reach the (5, 5) used
    // elsewhere. Three red ticks show that image_speed=2 survived the reload.
    EXPECT_EQ((std::vector<COLORREF>{RED, RED, RED, GREEN}), Drawn(4, 3, 3));
}
