/*
 * Drives popup windows through simulated drawn frames, ticks and pen input, and checks what they
 * show, send, play and save. PopupTest supplies pictures, settings text and a sound recorder; its
 * Make builds a popup from the "popup" section, and each test adds buttons and steps the driver.
 * Drawing and ticking are separate steps because visibility and the show time follow drawn frames,
 * while commands come out on ticks. PopupStateTest adds a program folder for the state files,
 * which a popup with a menu name also writes from its destructor. Tests that replace the file
 * operations or the sleep hook must put them back, as these are global.
 */
#include "controls/CPopupWnd.h"
#include "core/settings/SettingsStores.h"
#include "platform/system/SysFile.h"
#include "platform/system/SysTime.h"
#include "tests/controls/ControlTest.h"
#include "tests/support/CHangWatchdog.h"
#include "tests/support/CSoundRecorder.h"
#include "tests/support/CTestArchive.h"
#include "tests/support/CTestSettings.h"
#include "tests/support/PlantedThings.h"
#include "tests/support/TestFiles.h"
#include "tools/lib/CIniText.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr DWORD POPUP_ID = 500;
constexpr int32_t CMD_PLAY = 4001;
constexpr int32_t CMD_CLOSE = 4099;

// Button pictures of 10 x 10: a three-frame entrance (state 0), the released look and a two-frame
// pressed animation; a background of 160 x 100 (red left half, blue right half); decorations.
void AddPopupPictures(CTestArchive& archive)
{
    // The three pictures differ in length, and the expected timings below rest on that: three
    // entrance frames put the released state two frames after the first shown one, and two pressed
    // frames put the command two ticks after a tap.
    archive.AddSolidStrip(1100, 10, 10, {0x8410, 0x4208, 0xFFFF});
    archive.AddSolidStrip(1101, 10, 10, {0x07E0});
    archive.AddSolidStrip(1102, 10, 10, {0xFFE0, 0x07FF});
    // Each of the 100 rows is 80 red and then 80 blue pixels, so the colour change at x = 80 shows
    // which piece of the picture was drawn.
    Picture background(100, std::string(80, 'R') + std::string(80, 'B'));
    archive.AddStrip(1103, {background});
    archive.AddSolidStrip(1104, 4, 4, {0x07E0});
    archive.AddSolidMask(1105, 4, 4, {255});
    archive.AddSolidStrip(1106, 3, 3, {0xFFE0});
    // The width of 240 differs from the 160 of picture 1103, so the size of the shared background
    // tells which one was loaded.
    archive.AddSolidStrip(1107, 240, 320, {0x001F});
    archive.Install();
}

// Keys of a button section at (x, y) whose pictures play at one tick a frame, once.
std::string ButtonKeys(const char* name, int x, int y, const std::string& more = "")
{
    // The extra keys go last and so land in the same section. With x = 20 and y = 30 the line
    // reads "rect=20 30 10 10", a button that covers x 20 to 29 and y 30 to 39; the taps at (25,
    // 35) fall inside it.
    return std::string("[") + name + "]\nrect=" + std::to_string(x) + " " + std::to_string(y) +
           " 10 10\ndis_ID=1100\nrel_ID=1101\npres_ID=1102\nanimpar=0 1 0 1\n" + more;
}

// The program folder for the test's state files; emptied again at the end.
class CProgramDir
{
public:
    // The folder is published through the global path with a slash at its end, so that a file name
    // joined to it lands inside the folder.
    CProgramDir() { g_strProgramDir = (m_Dir.Path().u16string() + u"/").c_str(); }
    ~CProgramDir() { g_strProgramDir.Empty(); }
    std::filesystem::path File(const std::string& name) const { return m_Dir.Path(name); }
    // Returns bare names in the order of the directory iterator, which is unspecified; a caller
    // that expects more than one name has to sort them.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    CTestDir m_Dir;
};

class PopupTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        AddPopupPictures(m_Archive);
    }
    void TearDown() override
    {
        // Popups are locals of the test bodies, so they are gone by now. A count or a background
        // left over here would carry into the next test through the globals.
        ControlTest::TearDown();
        EXPECT_EQ(0, g_nPopupCount);
        EXPECT_EQ(nullptr, g_pPopupBackground);
    }

    // A full-screen popup from the section "popup" the way a screen makes one (without LoadState).
    std::unique_ptr<CPopupWnd> Make(const char* name = "", DWORD buttonStyle = 0)
    {
        // The button style is given to the popup at creation and reaches the buttons added later.
        // With the default empty name the popup has no state file, so its destructor writes
        // nothing.
        auto pPopup = std::make_unique<CPopupWnd>();
        RECT rc = m_BackBuffer.Rect();
        pPopup->CreatePopup(POPUP_ID, &rc, &m_Root, WND_TOPMOST_FIRST, buttonStyle);
        pPopup->m_sMenuName.AssignAnsi(name);
        pPopup->LoadSettings("popup");
        return pPopup;
    }

    CTestArchive m_Archive;
    CTestSettings m_Settings;
    CSoundRecorder m_Sounds;
};

// One row of the entrance table. The vectors run in parallel, one entry per button in the order of
// adding, and frames count from 1 so that 0 is free to mean never.
struct EntranceCase
{
    const char* name;
    int showDelay;
    int between;
    std::vector<int> staggered; // per button; the first one's flag plays no part
    std::vector<int> visible;   // per button: added wanted visible
    std::vector<int> shownAt;   // drawn frame at which each button shows (0: never)
    std::vector<int> pressableAt;
};
} // namespace

// The entrance picture has three frames of one tick each: a button shown in frame D reaches its last
// entrance frame in frame D + 2 and becomes pressable then, but not before the opening has ended.
TEST_F(PopupTest, ButtonsAppearOneAfterAnotherInDrawnFrames)
{
    // A button is pressable at the later of its shown frame + 2 and the frame after the last slot
    // of the opening. For delay 2 and gap 3 the slots are 2, 5 and 8: the first button could be
    // ready in frame 4 but waits for frame 9, while the third needs 8 + 2 = 10. A button that is
    // not wanted still uses up its slot: with delay 1 and gap 2 the opening ends in frame 3, so
    // the first is pressable in 4, not 3.
    const EntranceCase cases[] = {
        {"delay 0 shows in the first frame", 0, 0, {1}, {1}, {1}, {3}},
        {"delay 1 shows in the first frame", 1, 0, {1}, {1}, {1}, {3}},
        {"delay 4", 4, 0, {1}, {1}, {4}, {6}},
        {"staggered: each waits for the opening's end", 2, 3, {1, 1, 1}, {1, 1, 1}, {2, 5, 8}, {9, 9, 10}},
        {"not staggered: same frame as the one before", 2, 3, {1, 0, 1}, {1, 1, 1}, {2, 2, 5}, {6, 6, 7}},
        {"delay 0 before a later delay shows after the opening", 0, 5, {1, 1}, {1, 1}, {6, 5}, {8, 7}},
        {"a button not wanted never shows", 1, 2, {1, 1}, {1, 0}, {1, 0}, {4, 0}},
    };
    for (const EntranceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Settings.Add("[popup]\nButtonsShowDelayTicks=" + std::to_string(c.showDelay) +
                       "\nBetweenButtonsTicks=" + std::to_string(c.between) + "\n" + ButtonKeys("b", 20, 30));
        auto pPopup = Make();
        // The buttons share one section and therefore one place and one set of pictures; only
        // their flags and ids differ, which is enough as no pixels are checked here.
        for (size_t i = 0; i < c.staggered.size(); ++i)
            ASSERT_NE(nullptr,
                      pPopup->AddButton("b", 11001 + (int)i, CMD_PLAY, c.visible[i], c.staggered[i]));
        for (CPopupButton* pButton : pPopup->m_Buttons)
            EXPECT_FALSE(pButton->m_bVisible) << "hidden until the popup is drawn";

        // Zero stands for "not seen yet", so only the first frame of each event is kept, and a
        // button that never shows ends with the 0 of the table.
        std::vector<int> shownAt(c.staggered.size(), 0), pressableAt(c.staggered.size(), 0);
        for (int frame = 1; frame <= 20; ++frame)
        {
            // The flags are read between the draw and the tick, so the numbers mean the drawn
            // frame in which a change becomes visible.
            m_Driver.Draw();
            for (size_t i = 0; i < shownAt.size(); ++i)
            {
                const CPopupButton* pButton = pPopup->m_Buttons[(int32_t)i];
                if (pButton->m_bVisible && shownAt[i] == 0)
                    shownAt[i] = frame;
                // The visible flag is asked for as well, so that a released state on a hidden
                // button does not count as pressable.
                if (pButton->GetState() == BST_RELEASED && pButton->m_bVisible && pressableAt[i] == 0)
                    pressableAt[i] = frame;
            }
            m_Driver.Tick();
        }
        EXPECT_EQ(c.shownAt, shownAt);
        EXPECT_EQ(c.pressableAt, pressableAt);
        // The popup goes first and the store is emptied after it, so the next case starts from its
        // own keys alone.
        pPopup.reset();
        m_Settings.Store().Clear();
    }
}

TEST_F(PopupTest, ButtonsFollowTheirWantedFlagOnceOpen)
{
    m_Settings.Add("[popup]\n" + ButtonKeys("b", 20, 30));
    auto pPopup = Make();
    CPopupButton* pButton = pPopup->AddButton("b", 11001, CMD_PLAY, TRUE, FALSE);
    // With no delay keys the button shows in frame 1 and ends its three-frame entrance in frame 3.
    m_Driver.Frames(3);
    ASSERT_EQ(BST_RELEASED, pButton->GetState());
    // The wanted flag is only a request; the visible flag follows it once the popup is drawn,
    // which is why a frame comes before each check.
    pButton->m_bWantVisible = FALSE;
    m_Driver.Frame();
    EXPECT_FALSE(pButton->m_bVisible);
    pButton->m_bWantVisible = TRUE;
    m_Driver.Draw();
    EXPECT_TRUE(pButton->m_bVisible);
    EXPECT_EQ(BST_DISABLED, pButton->GetState()) << "it enters again";
    // This tick and two more frames complete the three entrance frames that the draw above began.
    m_Driver.Tick();
    m_Driver.Frames(2);
    EXPECT_EQ(BST_RELEASED, pButton->GetState());
}

TEST_F(PopupTest, ButtonWithoutEntrancePictureNeverBecomesPressable)
{
    // There is no dis_ID here. The button leaves the disabled state when its entrance has played,
    // so without that picture it stays there, however many frames pass.
    m_Settings.Add("[popup]\n[b]\nrect=20 30 10 10\nrel_ID=1101\npres_ID=1102\n");
    auto pPopup = Make();
    CPopupButton* pButton = pPopup->AddButton("b", 11001, CMD_PLAY, TRUE, FALSE);
    m_Driver.Frames(30);
    EXPECT_TRUE(pButton->m_bVisible);
    EXPECT_EQ(BST_DISABLED, pButton->GetState());
    // Green is the colour of the released picture 1101, so a count of zero shows that the visible
    // flag alone does not bring that picture out.
    EXPECT_EQ(0, m_Pixels.Count(m_BackBuffer.Rect(), RGB(0, 255, 0))) << "nothing of it is drawn";
}

// Tap, the click sound, the pressed animation (two frames of one tick) played once, then the command.
TEST_F(PopupTest, TapSendsTheCommandOnceThePressedAnimationHasPlayed)
{
    const struct
    {
        const char* name;
        DWORD buttonStyle;
        const char* more;
        int sounds;
        std::vector<int> commandTicks; // ticks after the tap at which the command arrives
    } cases[] = {
        {"plain", 0, "", 1, {2}},
        {"no click sound", 0, "play_sound=0\n", 0, {2}},
        // The end of the first pressed animation sends the command, then the deferred click presses the
        // button again (one click sound) and the end of that animation sends the command once more.
        {"deferred click: the command twice", BS_DEFERRED_CLICK, "", 1, {2, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Settings.Add("[popup]\n" + ButtonKeys("b", 20, 30, c.more));
        auto pPopup = Make("", c.buttonStyle);
        pPopup->AddButton("b", 11001, CMD_PLAY, TRUE, FALSE);
        // Three frames bring the button to its released state. What was sent or played up to then
        // is dropped, so that the counts below start at the tap.
        m_Driver.Frames(3);
        m_Root.Take();
        m_Sounds.Clear();

        m_Driver.Tap(25, 35);
        std::vector<int> commandTicks;
        // Ten ticks reach well past the last expected command at tick 4, so a command sent once
        // too often would be caught as well.
        for (int tick = 1; tick <= 10; ++tick)
        {
            m_Driver.Frame();
            for (const CRecordedMessage& m : m_Root.Take())
            {
                EXPECT_EQ((CRecordedMessage{(DWORD)CMD_PLAY, 0, 0}), m);
                commandTicks.push_back(tick);
            }
        }
        EXPECT_EQ(c.commandTicks, commandTicks);
        // Builds as many equal requests as the case expects, none for play_sound=0. The deferred
        // case presses the button twice but still expects a single click.
        std::vector<CSoundRecorder::SRequest> clicks(c.sounds, {SND_BUTTON_CLICK, 64, 1});
        EXPECT_EQ(clicks, m_Sounds.Requests());
        pPopup.reset();
        m_Settings.Store().Clear();
    }
}

// The buttons click on pen-up in any state: a tap while a button enters still chooses it.
TEST_F(PopupTest, TapDuringTheEntranceStillChoosesTheButton)
{
    m_Settings.Add("[popup]\n" + ButtonKeys("b", 20, 30));
    auto pPopup = Make();
    CPopupButton* pButton = pPopup->AddButton("b", 11001, CMD_PLAY, TRUE, FALSE);
    // One draw shows the button in the first of its three entrance frames, so it is still disabled
    // when the tap comes.
    m_Driver.Draw();
    ASSERT_EQ(BST_DISABLED, pButton->GetState());
    m_Driver.Tap(25, 35);
    EXPECT_EQ(BST_PRESSED, pButton->GetState());
    // This tick and the one in the next frame play the two pressed frames, after which the command
    // is sent.
    m_Driver.Tick();
    m_Driver.Frame();
    EXPECT_EQ((std::vector<CRecordedMessage>{{(DWORD)CMD_PLAY, 0, 0}}), m_Root.Take());
    EXPECT_EQ(std::vector<DWORD>{SND_BUTTON_CLICK}, m_Sounds.Ids());
}

TEST_F(PopupTest, CreationPlaysTheMenuMusicAndOpeningIsReported)
{
    m_Settings.Add("[popup]\n");
    // Keeps a music request only if it has volume 64 and a loop count of 0, so wrong values would
    // leave the list empty and fail the check. It has to exist before Make, because the music
    // starts while the popup is being made.
    struct CMusic : CSoundRecorder
    {
        std::vector<DWORD> ids;
        void OnPlayMusic(DWORD id, int32_t volume, int32_t loops) override
        {
            if (volume == 64 && loops == 0)
                ids.push_back(id);
        }
    } recorder;
    auto pPopup = Make();
    EXPECT_EQ(std::vector<DWORD>{SND_MUSIC_MENU}, recorder.ids);
    pPopup->NotifyOpened();
    EXPECT_EQ((std::vector<CRecordedMessage>{{CMD_POPUP_OPENED, 0, 0}}), m_Root.Take());
}

TEST_F(PopupTest, CloseCommandAfterTheShowTime)
{
    m_Settings.Add("[popup]\nshowTimeInTicks=90\n");
    auto pPopup = Make();
    pPopup->SetCloseCommand(CMD_CLOSE);
    // The show time counts drawn frames. After 90 frames and one more draw nothing has been sent;
    // the tick that follows sends the command.
    m_Driver.Frames(90);
    m_Driver.Draw();
    EXPECT_TRUE(m_Root.m_Messages.empty()) << "nothing up to the 91st drawn frame";
    m_Driver.Tick();
    EXPECT_EQ((std::vector<CRecordedMessage>{{(DWORD)CMD_CLOSE, 0, 0}}), m_Root.Take());
    // Two ticks without a draw give two more commands: once the time is over the popup repeats the
    // command on each tick, and setting the command to 0 ends that.
    m_Driver.Tick();
    m_Driver.Tick();
    EXPECT_EQ(2u, m_Root.Take().size()) << "then on every tick";

    pPopup->SetCloseCommand(0);
    m_Driver.Frames(3);
    EXPECT_TRUE(m_Root.m_Messages.empty()) << "no close command, nothing sent";
}

TEST_F(PopupTest, TicksWithoutDrawnFramesDoNotClose)
{
    m_Settings.Add("[popup]\nshowTimeInTicks=5\n");
    auto pPopup = Make();
    pPopup->SetCloseCommand(CMD_CLOSE);
    // Fifty ticks are ten times the show time of 5, yet nothing is sent, as no frame was drawn to
    // count.
    for (int i = 0; i < 50; ++i)
        m_Driver.Tick();
    EXPECT_TRUE(m_Root.m_Messages.empty());
}

TEST_F(PopupTest, CloseOnTap)
{
    m_Settings.Add("[popup]\ncloseOnTap=1\n" + ButtonKeys("b", 20, 30));
    auto pPopup = Make();
    pPopup->AddButton("b", 11001, CMD_PLAY, TRUE, FALSE);
    pPopup->SetCloseCommand(CMD_CLOSE);
    m_Driver.Frames(3);
    // The point lies outside the button at (20, 30), so the press goes to the popup itself. The
    // close command is out before the pen goes up.
    EXPECT_EQ(S_OK, m_Driver.PenDown(100, 200));
    EXPECT_EQ((std::vector<CRecordedMessage>{{(DWORD)CMD_CLOSE, 0, 0}}), m_Root.Take());
    m_Driver.PenUp(100, 200);

    // The flag is looked at when the press comes, so a change after loading takes effect at once.
    pPopup->m_bCloseOnTap = FALSE;
    EXPECT_EQ(S_OK, m_Driver.PenDown(100, 200)) << "the popup takes the press anyway";
    EXPECT_TRUE(m_Root.Take().empty());
}

TEST_F(PopupTest, MissingSectionsCountAsEmpty)
{
    // No settings text was added, so neither the popup's section nor the button's exists. Both
    // still come into being with defaults: click sound on, show time 0 and a background object
    // without frames.
    auto pPopup = Make();
    CPopupButton* pButton = pPopup->AddButton("no_such_button", 11001, CMD_PLAY, TRUE, TRUE);
    ASSERT_NE(nullptr, pButton);
    EXPECT_EQ(pButton, pPopup->FindButton(11001));
    EXPECT_EQ(nullptr, pPopup->FindButton(11002));
    EXPECT_EQ(CMD_PLAY, pButton->m_nCommand);
    EXPECT_TRUE(pButton->m_bPlaySound);
    EXPECT_EQ(0, pPopup->m_nShowTime);
    ASSERT_NE(nullptr, g_pPopupBackground);
    EXPECT_EQ(0, g_pPopupBackground->GetFrameCount());
    // Drawing and ticking must also get through an empty background and a button without a
    // rectangle or pictures.
    m_Driver.Frames(5);
}

TEST_F(PopupTest, BackgroundIsSharedAndFreedWithTheLastPopup)
{
    m_Settings.Add("[popup]\nbackground=1103\n[other]\nbackground=1107\n");
    auto pFirst = Make();
    CSprite* pBackground = g_pPopupBackground;
    ASSERT_NE(nullptr, pBackground);
    EXPECT_EQ(1, pBackground->GetFrameCount());
    // This popup is never created as a window; loading its settings is enough to make it a holder
    // of the shared background.
    auto pSecond = std::make_unique<CPopupWnd>();
    pSecond->LoadSettings("other");
    EXPECT_EQ(pBackground, g_pPopupBackground) << "loaded once";
    // Still the width of picture 1103, although the section "other" names the 240 wide picture
    // 1107: the first popup to load decides.
    EXPECT_EQ(160, g_pPopupBackground->GetSize().cx);
    pFirst.reset();
    EXPECT_EQ(pBackground, g_pPopupBackground);
    pSecond.reset();
    EXPECT_EQ(nullptr, g_pPopupBackground);

    auto pThird = Make();
    // Releasing drops the background while its popup is still alive, so the next load finds none
    // and reads the picture its own section names.
    pThird->ReleaseBackground();
    EXPECT_EQ(nullptr, g_pPopupBackground);
    pThird->LoadSettings("other");
    ASSERT_NE(nullptr, g_pPopupBackground);
    EXPECT_EQ(240, g_pPopupBackground->GetSize().cx) << "the next popup loads its own";
}

// The background piece under the popup is drawn at the popup's own place.
TEST_F(PopupTest, BackgroundAndDecorationsDrawAtTheirPlaces)
{
    // The decorations lie far outside the popup's rectangle, which shows that their rectangles are
    // screen positions, neither shifted nor clipped by the popup.
    m_Settings.Add("[popup]\nbackground=1103\nhead_spt=1104\nhead_mask=1105\nhead_rect=10 200 14 204\n"
                   "left_rope_spt=1106\nleft_rope_rect=30 200 33 203\n");
    CPopupWnd popup;
    // The popup covers 40 x 20 pixels from x = 70 to 109. The picture turns blue at x = 80, so 10
    // red columns and 30 blue ones must show.
    RECT rc = {70, 40, 110, 60};
    popup.CreatePopup(POPUP_ID, &rc, &m_Root, 0, 0);
    popup.LoadSettings("popup");
    m_Driver.Draw();
    EXPECT_TRUE(m_Pixels.All(RECT{70, 40, 80, 60}, RGB(255, 0, 0)));
    EXPECT_TRUE(m_Pixels.All(RECT{80, 40, 110, 60}, RGB(0, 0, 255)));
    EXPECT_TRUE(m_Pixels.All(RECT{10, 200, 14, 204}, RGB(0, 255, 0))) << "head through its mask";
    EXPECT_TRUE(m_Pixels.All(RECT{30, 200, 33, 203}, RGB(255, 255, 0))) << "rope without a mask";
    // The popup has 800 pixels, the head 4 x 4 = 16 and the rope 3 x 3 = 9. Taking the black
    // pixels from the whole screen must leave exactly these 825.
    EXPECT_EQ(40 * 20 + 16 + 9,
              m_BackBuffer.GetWidth() * m_BackBuffer.GetHeight() - m_Pixels.Count(m_BackBuffer.Rect(), 0))
        << "nothing else is drawn";
}

// ---- Menu state files

namespace
{
class PopupStateTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        m_Settings.Add("[popup]\n" + ButtonKeys("b", 20, 30));
    }

    // The main menu's popup with three buttons, all added visible.
    std::unique_ptr<CPopupWnd> MainMenu(const char* name = "main_menu")
    {
        // The buttons are added before any LoadState because loading only changes buttons that
        // exist; it does not make new ones.
        auto pPopup = Make(name);
        for (int32_t id : {11001, 11002, 11003})
            pPopup->AddButton("b", id, CMD_PLAY, TRUE, TRUE);
        return pPopup;
    }
    std::vector<int> Wanted(CPopupWnd& popup)
    {
        std::vector<int> flags;
        for (const CPopupButton* pButton : popup.m_Buttons)
            flags.push_back(pButton->m_bWantVisible);
        return flags;
    }
    // A state file from the text form.
    void WriteState(const std::string& text, const char* name = "main_menu.ino")
    {
        CIniStore store;
        int32_t file = -1;
        std::string error;
        ASSERT_TRUE(CIniText::Compile(text, &store, &file, &error)) << error;
        ASSERT_EQ(1, store.Save(file, reinterpret_cast<const WCHAR*>(m_Dir.File(name).u16string().c_str())));
    }

    // A member of the fixture outlives the popups in a test body, so a save from a popup's
    // destructor still finds the folder.
    CProgramDir m_Dir;
};

// The menu's name comes first and then one section per button in the order of adding. It serves
// both as the expected dump and as the source of the image to compare with.
const char* const SAVED_TEXT = "[menu]\nm_sMenuName=main_menu\n[11001]\nvisible=1\n[11002]\nvisible=0\n"
                               "[11003]\nvisible=1\n";
} // namespace

TEST_F(PopupStateTest, SavedFileIsAPlainSettingsFile)
{
    {
        auto pPopup = MainMenu();
        pPopup->FindButton(11002)->m_bWantVisible = FALSE;
    } // the destructor saves
    // Exactly one name also means that no temporary file stays behind.
    EXPECT_EQ(std::vector<std::string>{"main_menu.ino"}, m_Dir.Names());
    std::vector<BYTE> bytes = ReadTestFile(m_Dir.File("main_menu.ino"));

    CIniStore reader;
    int32_t file = -1;
    std::string text, error;
    ASSERT_TRUE(CIniText::LoadImage(&reader, bytes, &file, &error)) << error;
    ASSERT_TRUE(CIniText::Dump(reader, file, &text, &error)) << error;
    EXPECT_EQ(SAVED_TEXT, text);

    // Byte for byte what the store builds from that text: the header (length 24, magic, CRC of the
    // rest), then the records; only the four tick words may differ.
    CIniStore expected;
    ASSERT_TRUE(CIniText::Compile(SAVED_TEXT, &expected, &file, &error)) << error;
    BYTE* image = nullptr;
    int32_t size = 0;
    // The image is handed over to the caller, who copies it and releases it with free.
    ASSERT_EQ(1, expected.BuildImage(file, &image, &size));
    std::vector<BYTE> want(image, image + size);
    std::free(image);
    // The sizes must agree before the byte ranges are compared, since the iterators below assume a
    // whole header in both.
    ASSERT_EQ(want.size(), bytes.size());
    // The first 8 bytes hold length, magic and CRC. The tick words after them are skipped up to
    // INI_HEADER_SIZE; as the CRC has to match although they may differ, it cannot cover them.
    EXPECT_EQ(std::vector<BYTE>(want.begin(), want.begin() + 8),
              std::vector<BYTE>(bytes.begin(), bytes.begin() + 8));
    EXPECT_EQ(std::vector<BYTE>(want.begin() + INI_HEADER_SIZE, want.end()),
              std::vector<BYTE>(bytes.begin() + INI_HEADER_SIZE, bytes.end()));
    // Fixed values, because a comparison with the store's own image would not notice if both sides
    // changed together.
    EXPECT_EQ((std::vector<BYTE>{24, 0, 0x2A, 0x10}), std::vector<BYTE>(bytes.begin(), bytes.begin() + 4));
}

TEST_F(PopupStateTest, RoundTrip)
{
    {
        auto pPopup = MainMenu();
        pPopup->FindButton(11001)->m_bWantVisible = FALSE;
        EXPECT_EQ(S_OK, pPopup->SaveState());
    }
    auto pPopup = MainMenu();
    // The new popup starts with its three buttons wanted, so the 0 for 11001 can only come from
    // the file.
    EXPECT_EQ(S_OK, pPopup->LoadState());
    EXPECT_EQ((std::vector<int>{0, 1, 1}), Wanted(*pPopup));
    m_Driver.Frames(10);
    EXPECT_FALSE(pPopup->FindButton(11001)->m_bVisible) << "a button saved hidden stays hidden";
    EXPECT_TRUE(pPopup->FindButton(11002)->m_bVisible);
}

TEST_F(PopupStateTest, FilesThatAreIgnored)
{
    // The name in the file must match exactly, or no button is touched. After that each button
    // goes by its own section: no section keeps the default, a section without the key reads as
    // hidden, and "YES" counts as true while "2" does not.
    const struct
    {
        const char* name;
        std::string text;
        bool corrupt;
        HRESULT result;
        std::vector<int> wanted;
    } cases[] = {
        {"another menu's name",
         "[menu]\nm_sMenuName=newgame_menu\n[11001]\nvisible=0\n",
         false,
         ERR_FAILED,
         {1, 1, 1}},
        {"name differs in case",
         "[menu]\nm_sMenuName=Main_Menu\n[11001]\nvisible=0\n",
         false,
         ERR_FAILED,
         {1, 1, 1}},
        {"no menu section", "[11001]\nvisible=0\n", false, ERR_FAILED, {1, 1, 1}},
        {"bad checksum", SAVED_TEXT, true, ERR_FAILED, {1, 1, 1}},
        {"unknown and missing sections",
         "[menu]\nm_sMenuName=main_menu\n[99999]\nvisible=0\n[11003]\nvisible=0\n",
         false,
         S_OK,
         {1, 1, 0}},
        {"section without the key reads hidden",
         "[menu]\nm_sMenuName=main_menu\n[11002]\nother=1\n",
         false,
         S_OK,
         {1, 0, 1}},
        {"words for true",
         "[menu]\nm_sMenuName=main_menu\n[11001]\nvisible=YES\n[11002]\nvisible=2\n",
         false,
         S_OK,
         {1, 0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteState(c.text);
        if (c.corrupt)
        {
            std::vector<BYTE> bytes = ReadTestFile(m_Dir.File("main_menu.ino"));
            // The last byte belongs to the records after the header, which the checksum covers;
            // one flipped bit is enough to have the whole file refused.
            bytes.back() ^= 0x01;
            WriteTestFile(m_Dir.File("main_menu.ino"), bytes);
        }
        auto pPopup = MainMenu();
        EXPECT_EQ(c.result, pPopup->LoadState());
        EXPECT_EQ(c.wanted, Wanted(*pPopup));
        pPopup->m_sMenuName.Empty(); // no save
    }
}

TEST_F(PopupStateTest, NoFileWithoutAMenuNameOrProgramFolder)
{
    {
        auto pPopup = MainMenu("");
        EXPECT_EQ(ERR_FAILED, pPopup->SaveState());
        EXPECT_EQ(ERR_FAILED, pPopup->LoadState());
    }
    EXPECT_TRUE(m_Dir.Names().empty()) << "no file named \".ino\"";
    // This popup is a temporary whose destructor saves under its name, so the check for an empty
    // folder has to come before it.
    EXPECT_EQ(ERR_FAILED, MainMenu("missing")->LoadState()) << "no file yet";

    auto pPopup = MainMenu();
    // From here on the menu has a name but no folder, which by itself must make both calls fail.
    g_strProgramDir.Empty();
    EXPECT_EQ(ERR_FAILED, pPopup->SaveState());
    EXPECT_EQ(ERR_FAILED, pPopup->LoadState());
}

TEST_F(PopupStateTest, FailedSaveIsReported)
{
    // A copy of the default operations with only the write replaced, so opening and removing files
    // work as usual. It is static because the table is handed over by address.
    static SSysFileOps full = SysDefaultFileOps();
    full.pfnWrite = [](SYSFILE, const void*, size_t) -> int64_t {
        // The text at the end of the expected message comes from this errno value, so the save has
        // to keep it until it reports.
        errno = ENOSPC;
        return -1;
    };
    auto pPopup = MainMenu();
    SysSetFileOps(&full);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ERR_FAILED, pPopup->SaveState());
    const std::string err = testing::internal::GetCapturedStderr();
    SysSetFileOps(nullptr);
    EXPECT_EQ(err, "could not save " + m_Dir.File("main_menu.ino").string() + ": No space left on device\n");
    pPopup->m_sMenuName.Empty();
    // The file could be opened and only the write failed, so an empty folder shows that the
    // temporary was cleaned up too.
    EXPECT_TRUE(m_Dir.Names().empty());
}

// A menu state is written at every screen change: it goes into place without a sync of the disk, while
// other settings files keep theirs.
TEST_F(PopupStateTest, MenuStateIsSavedWithoutASync)
{
    // The replacement is a plain function pointer and cannot capture, so the counter is static. It
    // is set back by hand in case the test runs more than once in a process.
    static int s_nSyncs;
    s_nSyncs = 0;
    static SSysFileOps counting = SysDefaultFileOps();
    counting.pfnSync = [](SYSFILE file) {
        ++s_nSyncs;
        return SysDefaultFileOps().pfnSync(file);
    };
    SysSetFileOps(&counting);
    {
        auto pPopup = MainMenu();
        pPopup->FindButton(11002)->m_bWantVisible = FALSE;
        // The popup saves here and again in its destructor; the count is read after the block, so
        // neither save may sync.
        EXPECT_EQ(S_OK, pPopup->SaveState());
    }
    EXPECT_EQ(s_nSyncs, 0);
    // An ordinary store serves as the control: its one sync proves that the counter is in place
    // and that the 0 above means something.
    CIniStore other;
    int32_t file = other.NewFile(FALSE);
    other.AddSection(file, "x", 16);
    EXPECT_EQ(other.Save(file, reinterpret_cast<const WCHAR*>(m_Dir.File("other.ino").u16string().c_str())),
              1);
    EXPECT_EQ(s_nSyncs, 1);
    SysSetFileOps(nullptr);
    auto pPopup = MainMenu();
    EXPECT_EQ(S_OK, pPopup->LoadState());
    EXPECT_EQ((std::vector<int>{1, 0, 1}), Wanted(*pPopup));
}

// A menu state is saved while the frame waits: a save that fails costs one try and no pause, while other
// settings files get two tries with one pause between them; each failure is told on stderr.
TEST_F(PopupStateTest, FailedMenuStateSaveIsOneTryWithoutAPause)
{
    static int s_nCreates;
    static std::vector<DWORD> s_Pauses;
    s_nCreates = 0;
    s_Pauses.clear();
    static SSysFileOps full = SysDefaultFileOps();
    full.pfnOpen = [](const char* path, int mode) {
        // Only opening for creation fails and is counted; other opens pass through to the default.
        if (mode != SYSFILE_CREATE)
            return SysDefaultFileOps().pfnOpen(path, mode);
        ++s_nCreates;
        errno = ENOSPC;
        return SYSFILE_INVALID;
    };
    SysSetSleepHook([](DWORD ms) { s_Pauses.push_back(ms); });
    SysSetFileOps(&full);
    testing::internal::CaptureStderr();
    {
        auto pPopup = MainMenu();
        EXPECT_EQ(ERR_FAILED, pPopup->SaveState());
        // Without this the destructor would try again, and the count of creates would be 2 instead
        // of 1.
        pPopup->m_sMenuName.Empty();
    }
    // The menu's figures are copied now because the other store adds to the same counters: 1
    // create plus its 2 tries makes 3, and its single pause of 1000 is the only one.
    const int menuCreates = s_nCreates;
    const std::vector<DWORD> menuPauses = s_Pauses;
    CIniStore other;
    int32_t file = other.NewFile(FALSE);
    other.AddSection(file, "x", 16);
    EXPECT_EQ(other.Save(file, reinterpret_cast<const WCHAR*>(m_Dir.File("other.ino").u16string().c_str())),
              -1);
    const std::string err = testing::internal::GetCapturedStderr();
    SysSetFileOps(nullptr);
    SysSetSleepHook(nullptr);
    EXPECT_EQ(menuCreates, 1);
    EXPECT_EQ(menuPauses, std::vector<DWORD>{});
    EXPECT_EQ(s_nCreates, 3);
    EXPECT_EQ(s_Pauses, std::vector<DWORD>{1000});
    EXPECT_EQ(err, "could not save " + m_Dir.File("main_menu.ino").string() +
                       ": No space left on device\ncould not save " + m_Dir.File("other.ino").string() +
                       ": No space left on device\n");
    EXPECT_TRUE(m_Dir.Names().empty());
}

// Anything at a menu state's name that is no regular file (a folder, a pipe, a socket, a device), or a
// link that leads to one, is never opened: the buttons keep their defaults, and the save puts it aside
// (the link as a link, what it points to untouched) and writes the state anew, which the next menu
// reads.
TEST_F(PopupStateTest, WhatIsInTheWayOfAMenuStateIsPutAside)
{
    const std::filesystem::path state = m_Dir.File("main_menu.ino");
    for (const SPlantedKind& kind : PlantableKinds())
    {
        for (bool viaLink : {false, true})
        {
            // Held in an optional so that the planted thing can be ended by hand, before the
            // folder is cleared for the next round.
            std::optional<CPlantedAtName> planted(std::in_place, kind, viaLink, state,
                                                  m_Dir.File("elsewhere"));
            SCOPED_TRACE(planted->What());
            testing::internal::CaptureStderr();
            {
                auto pPopup = MainMenu();
                EXPECT_EQ(ERR_FAILED, pPopup->LoadState());
                EXPECT_EQ((std::vector<int>{1, 1, 1}), Wanted(*pPopup));
                pPopup->FindButton(11002)->m_bWantVisible = FALSE;
            } // saved as it goes
            // The capture spans both the failed load and the save in the destructor. Since just
            // one line is expected, the load must stay silent and the move is told once.
            const std::string err = testing::internal::GetCapturedStderr();
            const std::string aside = state.string() + ".unreadable";
            planted->ExpectPutAside(aside, err);
            EXPECT_EQ(err, state.string() + " is in the way (" + planted->Told() + "); it is kept as " +
                               aside + "\n");
            {
                auto pPopup = MainMenu();
                EXPECT_EQ(S_OK, pPopup->LoadState());
                EXPECT_EQ((std::vector<int>{1, 0, 1}), Wanted(*pPopup));
                // With the name emptied this popup does not save again, so the state file stays as
                // the first one wrote it.
                pPopup->m_sMenuName.Empty();
            }
            // Everything goes before the next round, as the same three names are used again for
            // each kind, with and without a link.
            planted.reset();
            std::filesystem::remove_all(aside);
            std::filesystem::remove_all(m_Dir.File("elsewhere"));
            std::filesystem::remove(state);
            EXPECT_EQ(m_Dir.Names(), std::vector<std::string>{});
        }
    }
}

// A folder, a pipe, a socket or a device at the menu state's temporary name is put aside untouched as
// "NAME.ino.tmp.unreadable" and told; the state is saved, and the next menu reads it.
TEST_F(PopupStateTest, WhatIsNoFileAtTheTemporaryIsPutAside)
{
    // Opening a pipe that has nobody at its other end can block for good, so a save that opened it
    // would hang the test.
    CHangWatchdog watchdog("saving a menu state with a pipe at its temporary's name");
    for (const SPlantedKind& kind : PlantableKinds())
    {
        SCOPED_TRACE(kind.what);
        const std::filesystem::path temporary = m_Dir.File("main_menu.ino.tmp");
        PlantThing(kind, temporary);
        // Taken before the save, so that the thing found under the new name can be compared with
        // the one planted.
        const std::string before = ThingStamp(temporary);
        testing::internal::CaptureStderr();
        {
            auto pPopup = MainMenu();
            pPopup->FindButton(11002)->m_bWantVisible = FALSE;
            EXPECT_EQ(S_OK, pPopup->SaveState());
            pPopup->m_sMenuName.Empty();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        ExpectPutAside(temporary, m_Dir.File("main_menu.ino.tmp.unreadable"), before, kind, err);
        auto pPopup = MainMenu();
        EXPECT_EQ(S_OK, pPopup->LoadState());
        EXPECT_EQ((std::vector<int>{1, 0, 1}), Wanted(*pPopup));
        pPopup->m_sMenuName.Empty();
        std::vector<std::string> names = m_Dir.Names();
        // The iterator gives the two names in no fixed order, so they are sorted before the
        // comparison.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"main_menu.ino", "main_menu.ino.tmp.unreadable"}));
        // Both names must be free again, or the next kind would meet what this one left behind.
        std::filesystem::remove_all(m_Dir.File("main_menu.ino.tmp.unreadable"));
        std::filesystem::remove(m_Dir.File("main_menu.ino"));
    }
}
