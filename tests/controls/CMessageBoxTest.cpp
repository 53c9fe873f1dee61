/*
 * Checks CMessageBox from creation to answer: where it places its picture, text and buttons, how
 * it becomes the modal window, and how a button click turns into a result message. Boxes are built
 * from settings sections, from picture ids or from ready sprites, and are answered by taps on the
 * screen position of a button. Each box remembers the modal window it replaced and hands it back
 * when it is destroyed, so g_pModalWindow and m_pNextModal form a chain that several tests follow.
 * A box with auto-delete frees itself during the tap, so its pointer must not be used afterwards.
 */
#include "controls/CMessageBox.h"
#include "tests/controls/ControlTest.h"
#include "tests/support/CTestArchive.h"
#include "tests/support/CTestSettings.h"
#include "tests/support/CTestSpeaker.h"
#include "tools/lib/EbmWriter.h"

#include <memory>

namespace
{
constexpr DWORD BOX_ID = 0x2000001;
const WCHAR* const kQuestion = u"This will end \\nyour current game!\\nAre you sure?";
// The bit 0x2000000 is needed for the Cancel button: ButtonRows passes 0x10200, which shares the
// 0x200, and still gets OK alone.
constexpr DWORD CONFIRM = 0x2030200; // centred, OK and Cancel
constexpr DWORD NOTICE = 0x30000;    // centred, OK alone

// A picture of 200 x 100, an OK button of 40 x 20 and a Cancel button of 30 x 20; both button sections
// put their buttons at (30, 40).
const char* const kLayout = "[message_box]\n"
                            "image=1000\n"
                            "ok_bnt=ok\n"
                            "cancel_bnt=cancel\n"
                            "[ok]\n"
                            "rect=30 40 0 0\n"
                            "rel_ID=1001\n"
                            "pres_ID=1002\n"
                            "[cancel]\n"
                            "rect=30 40 0 0\n"
                            "rel_ID=1003\n";

class MessageBoxTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        m_Archive.AddSolidStrip(1000, 200, 100, {0x8410});
        m_Archive.AddSolidStrip(1001, 40, 20, {0x07E0});
        m_Archive.AddSolidStrip(1002, 40, 20, {0x07FF});
        m_Archive.AddSolidStrip(1003, 30, 20, {0xF800});
        // Pictures have to be added before the archive is installed. Tests that add more of them
        // call this again before loading.
        m_Archive.Install();
        m_Settings.Add(kLayout);
    }

    // A box that deletes itself when answered, reporting to the listener.
    CMessageBox* Open(DWORD style, const char* section = "message_box")
    {
        // The box must come from the heap, because an answer makes it delete itself. A test that
        // leaves it unanswered has to delete it.
        auto* pBox = new CMessageBox();
        EXPECT_EQ(S_OK, pBox->CreateFromSection(BOX_ID, kQuestion, style, 150, m_Settings.Section(section)));
        pBox->m_bAutoDelete = TRUE;
        pBox->m_pListener = &m_Listener;
        return pBox;
    }

    // Taps the middle of a button of the box, as the player would.
    void TapButton(const CButton& button)
    {
        // The rectangle is worked out before the tap, since the tap may free the box and the
        // button with it.
        RECT rc = {0, 0, button.Width(), button.Height()};
        button.RectToScreen(&rc);
        m_Driver.Tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }

    static RECT ScreenRect(const CWindow& window)
    {
        RECT rc = {0, 0, window.Width(), window.Height()};
        window.RectToScreen(&rc);
        return rc;
    }

    CTestArchive m_Archive;
    CTestSettings m_Settings;
    CRecordingWindow m_Listener;
};
} // namespace

// The box is centred and then moved up by 10: for 200 x 100 on 240 x 320, left is 120 - 100 = 20
// and top is 160 - 50 - 10 = 100. Halves are cut off first, so 101 x 51 gives 120 - 50 = 70 and
// 160 - 25 - 10 = 125. On a root smaller than the box the position goes negative and is not
// limited.
TEST_F(MessageBoxTest, CentredTenPixelsAboveTheMiddle)
{
    const struct
    {
        LONG rootWidth, rootHeight;
        const char* image;
        RECT want;
    } cases[] = {
        {240, 320, "", {20, 100, 220, 200}},
        {480, 640, "", {140, 260, 340, 360}},
        {240, 320, "image_rect=0 0 101 51\n", {70, 125, 171, 176}},
        {100, 50, "", {-50, -35, 150, 65}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rootWidth << "x" << c.rootHeight << " " << c.image);
        m_Root.SetRectXYWH(0, 0, c.rootWidth, c.rootHeight);
        // The sections of all passes gather in the same settings, so each pass needs a name of its
        // own, made from its index.
        std::string name = "box" + std::to_string(&c - cases);
        m_Settings.Add("[" + name + "]\nimage=1000\n" + c.image);
        CMessageBox box;
        ASSERT_EQ(S_OK, box.CreateFromSection(BOX_ID, u"", NOTICE, 150, m_Settings.Section(name.c_str())));
        EXPECT_EQ(Edges(c.want), Edges(box.m_rcWindow));
        EXPECT_EQ(&m_Root, box.m_pParent);
        EXPECT_EQ(&box, g_pModalWindow);
        EXPECT_EQ(1000, box.m_nZOrder);
        // The window style is set by the box itself. The style passed in chooses the text
        // alignment and the buttons.
        EXPECT_EQ(WND_TOPMOST_FIRST, box.m_nStyle);
        EXPECT_TRUE(box.m_bColorKeyed);
    }
}

// With one button the section's position is ignored: OK is centred in the box and starts one pixel
// below the text, at 67. With two, the row's offsets are added to the sections' (30, 40): OK moves
// by (30, 67) to (60, 107), Cancel by (135, 67) to (165, 107).
TEST_F(MessageBoxTest, ButtonRows)
{
    // The text's default rectangle is (5, 34) to (195, 66) in the box.
    const struct
    {
        const char* name;
        DWORD style;
        RECT ok, cancel;
    } cases[] = {
        {"one button: OK centred under the text", NOTICE, {80, 67, 120, 87}, {}},
        {"one button ignores Cancel", 0x10200, {80, 67, 120, 87}, {}},
        {"two buttons: shifted from where their sections put them",
         CONFIRM,
         {60, 107, 100, 127},
         {165, 107, 195, 127}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMessageBox box;
        ASSERT_EQ(S_OK,
                  box.CreateFromSection(BOX_ID, kQuestion, c.style, 150, m_Settings.Section("message_box")));
        EXPECT_EQ(Edges(c.ok), Edges(box.m_OkButton.m_rcWindow));
        EXPECT_EQ(Edges(c.cancel), Edges(box.m_CancelButton.m_rcWindow));
        EXPECT_EQ(&box, box.m_OkButton.m_pParent);
        EXPECT_EQ(IDC_MSGBOX_OK, box.m_OkButton.m_nID);
        // With one button the Cancel button is not created, so it has no parent and an empty
        // rectangle.
        EXPECT_EQ(c.style == CONFIRM ? &box : nullptr, box.m_CancelButton.m_pParent);
    }
    m_Settings.Add("[moved]\nimage=1000\ntext_rect=10 20 50 30\nok_bnt=ok\n");
    CMessageBox box;
    ASSERT_EQ(S_OK, box.CreateFromSection(BOX_ID, kQuestion, NOTICE, 150, m_Settings.Section("moved")));
    EXPECT_EQ(Edges(RECT{10, 20, 60, 50}), Edges(box.m_Label.m_rcWindow));
    // The top follows the text, 50 + 1 = 51, but the left edge does not: 80 centres the 40 pixel
    // button on the box of 200, not on the narrower text.
    EXPECT_EQ(Edges(RECT{80, 51, 120, 71}), Edges(box.m_OkButton.m_rcWindow));
}

TEST_F(MessageBoxTest, TextIsCentredOnThreeLines)
{
    CMessageBox box;
    ASSERT_EQ(S_OK,
              box.CreateFromSection(BOX_ID, kQuestion, CONFIRM, 150, m_Settings.Section("message_box")));
    EXPECT_EQ(IDC_MSGBOX_TEXT, box.m_Label.m_nID);
    // The alignment comes from the style given to the box.
    EXPECT_EQ(LBL_ALIGN_CENTER, box.m_Label.m_nAlign);
    EXPECT_EQ(3, box.m_Label.m_Lines.GetSize());
    EXPECT_TRUE(box.m_Label.m_bColorKeyed);
    EXPECT_EQ(nullptr, box.m_Label.m_pFont) << "no font in the section: the default font";
    EXPECT_EQ(Edges(RECT{5, 34, 195, 66}), Edges(box.m_Label.m_rcWindow));
}

TEST_F(MessageBoxTest, FontAndColourFromTheSection)
{
    const int width = 1 + 2 * 4, height = 6;
    std::vector<WORD> pixels((size_t)width * height, COLOR_KEY_565);
    // "A" takes columns 1 to 3 and "B" columns 5 to 7. Columns 0, 4 and 8 keep the colour key and
    // separate the glyphs.
    for (int x : {1, 2, 3, 5, 6, 7})
        for (int y = 0; y < height; ++y)
            pixels[(size_t)y * width + x] = 0xFFFF;
    m_Archive.AddBytes(1100, EbmWrite565(width, height, pixels), u"EBM");
    m_Archive.Install();
    m_Settings.Add("[font_box]\nimage=1000\ntext_font=1100\ntext_font_chars=AB\ntext_color=0 0 255\n"
                   "text_rect=0 0 200 20\n");
    CMessageBox box;
    ASSERT_EQ(S_OK, box.CreateFromSection(BOX_ID, u"AB", NOTICE, 150, m_Settings.Section("font_box")));
    // The box loads the font into a member of its own and the label points to it, so the font
    // lives as long as the label does.
    EXPECT_EQ(&box.m_Font, box.m_Label.m_pFont);
    EXPECT_EQ(RGB(0, 0, 255), box.m_crText);
    m_Driver.Draw();
    // "AB" is 6 wide, centred at 100 of the box at (20, 100): columns 117 to 122, rows 100 to 104.
    EXPECT_EQ(6 * 5, m_Pixels.Count(m_BackBuffer.Rect(), RGB(0, 0, 255)));
    EXPECT_TRUE(m_Pixels.All(RECT{117, 100, 123, 105}, RGB(0, 0, 255)));
}

TEST_F(MessageBoxTest, DarkensTheWholeScreenUnderItsPicture)
{
    CMessageBox box;
    ASSERT_EQ(S_OK, box.CreateFromSection(BOX_ID, u"", NOTICE, 150, m_Settings.Section("message_box")));
    m_BackBuffer.Clear(RGB(255, 255, 255));
    m_Driver.Draw();
    CGameSurface expected;
    ASSERT_EQ(S_OK, expected.CreateSurface(0, 1, 1));
    expected.FillRect(nullptr, RGB(255, 255, 255), 0, nullptr);
    // The shade is worked out by the same half-opaque black fill on one white pixel, so it need
    // not be written down as a number.
    KitEffect half = {0, 128, 0, {0, 0}};
    expected.FillRect(nullptr, 0, KIT_FILL_OPACITY, &half);
    COLORREF dark = expected.GetPixel(0, 0);
    ASSERT_NE(dark, RGB(255, 255, 255));
    // These two areas are the whole width above and below the box, which covers rows 100 to 199.
    EXPECT_TRUE(m_Pixels.All(RECT{0, 0, 240, 100}, dark));
    EXPECT_TRUE(m_Pixels.All(RECT{0, 200, 240, 320}, dark));
    // The grey 0x8410 reads back as (132, 130, 132), because 5-bit and 6-bit channels widen
    // differently. The area keeps clear of the OK button.
    EXPECT_TRUE(m_Pixels.All(RECT{21, 101, 60, 140}, RGB(132, 130, 132))) << "the picture over it";
    EXPECT_TRUE(m_Pixels.All(ScreenRect(box.m_OkButton), RGB(0, 255, 0)));
    // A hidden box must not darken the screen either.
    box.m_bVisible = FALSE;
    m_BackBuffer.Clear(RGB(255, 255, 255));
    m_Driver.Draw();
    EXPECT_TRUE(m_Pixels.All(m_BackBuffer.Rect(), RGB(255, 255, 255)));
}

TEST_F(MessageBoxTest, AnswersReachTheListenerAndTheBoxGoes)
{
    const struct
    {
        const char* name;
        bool cancel;
        MSGPARAM extra;
    } cases[] = {{"OK", false, MB_RESULT_OK}, {"Cancel", true, MB_RESULT_CANCEL}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stands in for the window that was modal before the box and must be so again after it.
        CRecordingWindow game;
        g_pModalWindow = &game;
        CMessageBox* pBox = Open(CONFIRM);
        CButton* pButton = c.cancel ? &pBox->m_CancelButton : &pBox->m_OkButton;
        // The id is read now because the button dies with its box during the tap. After that the
        // two pointers serve as plain numbers in the expected messages.
        DWORD buttonId = pButton->m_nID;
        m_Driver.Frame();
        TapButton(*pButton);
        // Presses and releases go on unchanged; the click becomes the result.
        std::vector<CRecordedMessage> want = {{MSG_PRESSED, (MSGPARAM)pButton, buttonId},
                                              {MSG_RELEASED, (MSGPARAM)pButton, buttonId},
                                              {MSG_BOX_RESULT, (MSGPARAM)pBox, c.extra}};
        EXPECT_EQ(want, m_Listener.Take());
        EXPECT_EQ(&game, g_pModalWindow) << "the box is gone and hands the modal window back";
        EXPECT_EQ(0, m_Root.m_Children.GetSize());
        EXPECT_EQ(nullptr, g_pCaptureWindow);
        // One more frame after the box is gone, to show that updating and drawing no longer reach
        // it.
        m_Driver.Frame();
        g_pModalWindow = nullptr;
    }
}

// Without a listener the messages go to the parent, here the root window. This box is a local
// without auto-delete, so it outlives its answer and can be asked again.
TEST_F(MessageBoxTest, ResultGoesToTheParentWithoutAListener)
{
    CMessageBox box;
    ASSERT_EQ(S_OK, box.CreateFromSection(BOX_ID, u"", NOTICE, 150, m_Settings.Section("message_box")));
    TapButton(box.m_OkButton);
    EXPECT_EQ((std::vector<DWORD>{MSG_PRESSED, MSG_RELEASED, MSG_BOX_RESULT}), m_Root.Codes());
    EXPECT_EQ(&box, g_pModalWindow) << "without auto-delete the box stays";
    // A message the box does not know reaches the parent with its parameters unchanged, and the
    // parent's result comes back.
    EXPECT_EQ(m_Root.m_nResult, box.OnMessage(0x4242, 1, 2)) << "other messages go on with their result";
    EXPECT_EQ((CRecordedMessage{0x4242, 1, 2}), m_Root.m_Messages.back());
}

TEST_F(MessageBoxTest, StylusStaysInsideTheModalBox)
{
    CMessageBox box;
    ASSERT_EQ(S_OK, box.CreateFromSection(BOX_ID, u"", CONFIRM, 150, m_Settings.Section("message_box")));
    CButton behind;
    RECT rc = {0, 0, 0, 0};
    m_Settings.Add("[behind]\nrect=0 0 10 10\nrel_ID=1001\n");
    behind.CreateFromSection(9, &rc, &m_Root, 0, m_Settings.Section("behind"));
    // The point is on the button behind and outside the box, which starts at (20, 100). State 2 is
    // a button's state at rest, so the tap has changed nothing.
    m_Driver.Tap(5, 5);
    EXPECT_EQ(2, behind.GetState());
    EXPECT_TRUE(m_Root.m_Messages.empty()) << "the button behind the box hears nothing";
}

TEST_F(MessageBoxTest, StackedBoxesHandTheModalWindowBack)
{
    CRecordingWindow game;
    g_pModalWindow = &game;
    CMessageBox* pFirst = Open(NOTICE);
    CMessageBox* pSecond = Open(CONFIRM);
    EXPECT_EQ(pSecond, g_pModalWindow);
    // The link names the window that was modal when the box was created, which makes a stack with
    // the newest box on top.
    EXPECT_EQ(pFirst, pSecond->m_pNextModal);
    // Both boxes cover the same area, so this tap lands inside the second box, at a spot where it
    // has no button.
    TapButton(pFirst->m_OkButton);
    EXPECT_TRUE(m_Listener.m_Messages.empty()) << "only the top box takes the stylus";
    TapButton(pSecond->m_CancelButton);
    EXPECT_EQ(pFirst, g_pModalWindow);
    TapButton(pFirst->m_OkButton);
    EXPECT_EQ(&game, g_pModalWindow);
    // Each of the two answers brings a press, a release and a result. The blocked tap has added
    // nothing.
    EXPECT_EQ((std::vector<DWORD>{MSG_PRESSED, MSG_RELEASED, MSG_BOX_RESULT, MSG_PRESSED, MSG_RELEASED,
                                  MSG_BOX_RESULT}),
              m_Listener.Codes());
    g_pModalWindow = nullptr;
}

// Boxes that go out of order leave no box pointing at a freed one.
TEST_F(MessageBoxTest, BoxesDeletedOutOfOrderUnlinkThemselves)
{
    const struct
    {
        const char* name;
        std::vector<int> deleteOrder;
    } cases[] = {
        {"newest first", {2, 1, 0}},
        {"oldest first", {0, 1, 2}},
        {"middle first", {1, 2, 0}},
        {"middle, oldest", {1, 0, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRecordingWindow game;
        g_pModalWindow = &game;
        // A braced list is evaluated from left to right, so index 0 is the oldest box and 2 the
        // newest. None of them is answered, so auto-delete stays out of it and the test deletes
        // them.
        std::vector<CMessageBox*> boxes = {Open(NOTICE), Open(NOTICE), Open(NOTICE)};
        for (int index : c.deleteOrder)
        {
            delete boxes[(size_t)index];
            // The null marks the box as gone for the two loops below.
            boxes[(size_t)index] = nullptr;
            // The modal window is the newest box still there, else the game.
            CWindow* pWant = &game;
            for (CMessageBox* pBox : boxes)
                if (pBox != nullptr)
                    pWant = pBox;
            EXPECT_EQ(pWant, g_pModalWindow);
            // Goes from the oldest box to the newest, and each must point to the one before it
            // that is left. If the middle box goes first, the newest must now point to the oldest,
            // and the oldest still to the game.
            CWindow* pBelow = &game;
            for (CMessageBox* pBox : boxes)
            {
                if (pBox == nullptr)
                    continue;
                EXPECT_EQ(pBelow, pBox->m_pNextModal);
                pBelow = pBox;
            }
        }
        g_pModalWindow = nullptr;
    }
}

// The listener destroys the box while the box is still handling its own click. Nothing may touch
// the box after that, and with auto-delete on it must not be deleted a second time.
TEST_F(MessageBoxTest, ListenerMayDeleteTheBoxItself)
{
    for (BOOL autoDelete : {FALSE, TRUE})
    {
        SCOPED_TRACE(autoDelete);
        CMessageBox* pBox = Open(CONFIRM);
        pBox->m_bAutoDelete = autoDelete;
        m_Listener.m_onMessage = [&](const CRecordedMessage& m) {
            if (m.msg == MSG_BOX_RESULT)
            {
                delete pBox;
                // The pointer is captured by reference, so a null after the tap proves that the
                // result arrived.
                pBox = nullptr;
            }
        };
        TapButton(pBox->m_OkButton);
        EXPECT_EQ(nullptr, pBox);
        EXPECT_EQ(nullptr, g_pModalWindow);
        EXPECT_EQ(0, m_Root.m_Children.GetSize());
        // The handler refers to this pass's local pointer and has to be removed before the pass
        // ends.
        m_Listener.m_onMessage = nullptr;
    }
}

// The sound starts with the first tick, not with the creation. It is stopped by hand before three
// more frames, so a second start would be noticed, and the ticks then add up to 1 + 3 = 4.
TEST_F(MessageBoxTest, ShowSoundOnTheFirstTick)
{
    CTestSpeaker speaker(&m_Archive.Manager());
    m_Archive.AddBytes(30601, CTestSpeaker::Wav(4000), u"WAVE");
    m_Archive.Install();
    m_Settings.Add("[loud]\nimage=1000\nshow_sound=30601\n");
    CMessageBox box;
    ASSERT_EQ(S_OK, box.CreateFromSection(BOX_ID, u"", NOTICE, 150, m_Settings.Section("loud")));
    EXPECT_FALSE(box.m_ShowSound.IsSoundPlaying());
    m_Driver.Frame();
    EXPECT_TRUE(box.m_ShowSound.IsSoundPlaying());
    EXPECT_EQ(30, box.m_ShowSound.GetSoundVolume());
    box.m_ShowSound.StopSound();
    m_Driver.Frames(3);
    EXPECT_FALSE(box.m_ShowSound.IsSoundPlaying()) << "once only";
    EXPECT_EQ(4, box.m_nTicks);
}

// Each case has a scope of its own, so its box is destroyed and unlinked before the next one looks
// at the globals. A section without a picture still gives a box, but a picture that cannot be
// loaded does not, and neither a window nor a modal entry is left behind.
TEST_F(MessageBoxTest, Failures)
{
    m_Settings.Add("[no_picture]\nok_bnt=ok\n[bad_picture]\nimage=1999\nok_bnt=ok\n[no_buttons]\nimage=1000\n"
                   "ok_bnt=missing\n");
    {
        CMessageBox box;
        EXPECT_EQ(S_OK, box.CreateFromSection(BOX_ID, u"", NOTICE, 150, m_Settings.Section("no_picture")));
        // The top is 160 - 10 = 150, from the same shift upwards as for a box with a picture.
        EXPECT_EQ(Edges(RECT{120, 150, 120, 150}), Edges(box.m_rcWindow)) << "0 x 0 in the middle";
        EXPECT_EQ(&box, g_pModalWindow);
    }
    {
        CMessageBox box;
        EXPECT_EQ(E_INVALIDARG,
                  box.CreateFromSection(BOX_ID, u"", NOTICE, 150, m_Settings.Section("bad_picture")));
        EXPECT_EQ(nullptr, g_pModalWindow) << "not created";
        EXPECT_EQ(0, m_Root.m_Children.GetSize());
    }
    {
        CMessageBox box;
        // The OK entry names a section that does not exist and there is no Cancel entry. The box
        // is created all the same, without buttons.
        EXPECT_EQ(S_OK, box.CreateFromSection(BOX_ID, u"", CONFIRM, 150, m_Settings.Section("no_buttons")));
        EXPECT_EQ(nullptr, box.m_OkButton.m_pParent);
        EXPECT_EQ(nullptr, box.m_CancelButton.m_pParent);
        EXPECT_EQ(2, box.m_Children.GetSize()) << "picture and text";
    }
    {
        CMessageBox box;
        EXPECT_EQ(E_INVALIDARG, box.CreateFromSection(BOX_ID, u"", NOTICE, 150, nullptr));
    }
    {
        g_pRootWindow = nullptr;
        CMessageBox box;
        EXPECT_EQ(ERR_FAILED,
                  box.CreateFromSection(BOX_ID, u"", NOTICE, 150, m_Settings.Section("message_box")));
        EXPECT_EQ(nullptr, g_pModalWindow);
        // The root goes back in place before the box is destroyed and the fixture is taken down.
        g_pRootWindow = &m_Root;
    }
}

// Both ways of creation must give the same layout. The text reaches down to 90, further than from
// a section, and the buttons sit at its foot: bottom at 90 - 5 = 85, top at 65. With two buttons
// OK starts at 30 and Cancel at 135.
TEST_F(MessageBoxTest, FromIdsAndFromImages)
{
    CSprite background, ok, cancel;
    ASSERT_EQ(S_OK, background.LoadArchive(m_Archive.Archive(), 1000));
    ASSERT_EQ(S_OK, ok.LoadArchive(m_Archive.Archive(), 1001));
    ASSERT_EQ(S_OK, cancel.LoadArchive(m_Archive.Archive(), 1003));
    const struct
    {
        const char* name;
        DWORD style;
        bool images;
    } cases[] = {{"ids, one button", NOTICE, false},
                 {"ids, two buttons", CONFIRM, false},
                 {"images, one button", NOTICE, true},
                 {"images, two buttons", CONFIRM, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* pBox = new CMessageBox();
        HRESULT hr = c.images ? pBox->CreateFromImages(BOX_ID, u"A\\nB", c.style, RGB(0, 0, 255), &background,
                                                       &ok, &ok, &cancel, &cancel)
                              : pBox->CreateFromIds(BOX_ID, u"A\\nB", c.style, RGB(0, 0, 255), 1000, 1001,
                                                    1001, 1003, 1003);
        ASSERT_EQ(S_OK, hr);
        pBox->m_bAutoDelete = TRUE;
        pBox->m_pListener = &m_Listener;
        EXPECT_EQ(Edges(RECT{20, 100, 220, 200}), Edges(pBox->m_rcWindow));
        EXPECT_EQ(Edges(RECT{5, 34, 195, 90}), Edges(pBox->m_Label.m_rcWindow));
        // Bottoms 5 above the text's bottom.
        RECT wantOk = c.style == CONFIRM ? RECT{30, 65, 70, 85} : RECT{80, 65, 120, 85};
        EXPECT_EQ(Edges(wantOk), Edges(pBox->m_OkButton.m_rcWindow));
        RECT wantCancel = c.style == CONFIRM ? RECT{135, 65, 165, 85} : RECT{};
        EXPECT_EQ(Edges(wantCancel), Edges(pBox->m_CancelButton.m_rcWindow));
        EXPECT_EQ(1, pBox->m_OkButton.GetState()) << "appearing first";
        // A new button starts in state 1 and is at rest in state 2 within four frames. The tap
        // comes after that.
        m_Driver.Frames(4);
        EXPECT_EQ(2, pBox->m_OkButton.GetState());
        TapButton(pBox->m_OkButton);
        EXPECT_EQ((std::vector<DWORD>{MSG_PRESSED, MSG_RELEASED, MSG_BOX_RESULT}), m_Listener.Codes());
        EXPECT_EQ(nullptr, g_pModalWindow);
        // Codes leaves the record as it is, so it is emptied here for the next case.
        m_Listener.Take();
    }
}
