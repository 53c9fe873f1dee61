// The intro and the puzzle-level screen on a small layout.
#include "core/sound/CSoundManager.h"
#include "screens/CIntroWnd.h"
#include "screens/CPuzzleDisplayWnd.h"
#include "screens/CYouLoseWnd.h"
#include "screens/CYouWinWnd.h"
#include "screens/ScreenIds.h"
#include "tests/screens/ScreenUnit.h"

#include <cstring>
#include <filesystem>
#include <memory>

namespace
{
// Runs the intro and the puzzle screen frame by frame and looks at which frame sends their closing
// command. Commands() hands over what was sent since the last call, so a bare call drops what came
// before the part under test. OpenPuzzle() and UntilText() bring the puzzle screen to the frame
// that adds its loading text, from where the tests count on.
class IntroAndPuzzleTest : public ScreenUnitTest
{
protected:
    int CountCommands(DWORD command)
    {
        // This empties the list, commands of other kinds included, so a second call counts only
        // what was sent in between.
        std::vector<DWORD> commands = Commands();
        return (int)std::count(commands.begin(), commands.end(), command);
    }

    // The puzzle screen after the level of that index, the delay and the markers given.
    std::unique_ptr<CPuzzleDisplayWnd> OpenPuzzle(int32_t level, int delay, HRESULT* pResult = nullptr)
    {
        // Comes on top of the level sections that a test lays out first; the screen needs both.
        Layout("[puzzle_dsp_wnd]\nButtonsShowDelayTicks=3\nonScreenDelay=" + std::to_string(delay) +
               "\nouttxt_rect=10 10 100 12\n" + ButtonSection("puzzle_dsp_info_btn", 10, 40));
        auto pScreen = std::make_unique<CPuzzleDisplayWnd>();
        // The level and its set must be known before Create(), which already fails when there is
        // no next level.
        pScreen->SetGameType(1);
        pScreen->SetPuzzleSet(u"test_set");
        pScreen->SetPuzzleLevel(level);
        pScreen->SetScore(55);
        RECT rc = m_BackBuffer.Rect();
        HRESULT hr = pScreen->Create(IDW_PUZZLE_DSP, &rc, &m_Root, WND_TOPMOST_FIRST);
        // The screen is returned even after a failure, so that a test can look at what is left in
        // it.
        if (pResult)
            *pResult = hr;
        return pScreen;
    }
    // Frames until the loading text is there; the frames drawn.
    int UntilText(CPuzzleDisplayWnd& screen)
    {
        int frames = 0;
        // The limit ends the loop when the text never comes; the checks after it then fail instead
        // of the test hanging.
        while (screen.m_bTextPending && frames < 50)
            m_Driver.Frame(), ++frames;
        return frames;
    }
};
} // namespace

TEST_F(IntroAndPuzzleTest, IntroEndsByTimeOrTap)
{
    struct SCase
    {
        const char* name;
        const char* keys;
        int tapAt; // frame of a tap, or -1
        int doneAt;
    };
    for (const SCase& c : {SCase{"30 ticks by default", "introBackground=110\n", -1, 30},
                           SCase{"its own count", "introBackground=110\nticksToClose=5\n", -1, 5},
                           SCase{"no count", "introBackground=110\nticksToClose=0\n", -1, -1},
                           SCase{"a count below 0", "introBackground=110\nticksToClose=-3\n", -1, -1},
                           SCase{"a tap", "introBackground=110\nticksToClose=0\n", 7, 7}})
    {
        SCOPED_TRACE(c.name);
        // Declared before the intro, so the intro is deleted first and its settings outlive it.
        CTestSettings layout("[intro_wnd]\n" + std::string(c.keys));
        std::unique_ptr<CIntroWnd> pIntro(Open<CIntroWnd>(IDW_INTRO));
        Commands();
        int done = -1;
        // When nothing closes the intro, done keeps its -1 after 200 frames, which is what the
        // cases without a count expect.
        for (int frame = 1; frame <= 200 && done < 0; ++frame)
        {
            // The tap takes the place of that frame, and the command must be there as soon as it
            // returns.
            if (frame == c.tapAt)
                m_Driver.Tap(100, 100);
            else
                m_Driver.Frame();
            if (CountCommands(CMD_INTRO_DONE) > 0)
                done = frame;
        }
        EXPECT_EQ(c.doneAt, done);
        // The picture covers the screen.
        if (c.tapAt < 0)
        {
            m_Driver.Draw();
            EXPECT_TRUE(m_Pixels.All(m_BackBuffer.Rect(), RGB(0, 0, 128)));
        }
    }
}

TEST_F(IntroAndPuzzleTest, PuzzleScreenNamesTheNextLevelAndMovesOn)
{
    Layout("[test_set_1]\n[test_set_3]\n");
    struct SCase
    {
        // Index of the level just played, from 0. The next section is named with level + 1 and the
        // text shows level + 2: index 2 gives test_set_3 and "loading level 4".
        int32_t level;
        const char* text;
        DWORD command;
    };
    // After index 0 the next level is number 2 (section test_set_1); after index 2, number 4 (test_set_3).
    for (const SCase& c : {SCase{0, "loading level 2", CMD_PUZZLE_NEXT_LEVEL},
                           SCase{2, "loading level 4", CMD_PUZZLE_NEXT_LEVEL}})
    {
        SCOPED_TRACE(c.text);
        // Starts as a failure, so S_OK can only come from Create().
        HRESULT hr = E_FAIL;
        auto pScreen = OpenPuzzle(c.level, 0, &hr);
        ASSERT_EQ(S_OK, hr);
        EXPECT_TRUE(pScreen->NextLevelExists());
        Commands();
        UntilText(*pScreen);
        ASSERT_EQ(1, pScreen->m_Labels.GetSize());
        EXPECT_EQ(IDC_LOADING_TEXT, pScreen->m_Labels[0]->m_nID);
        EXPECT_EQ(std::u16string(c.text, c.text + std::strlen(c.text)),
                  std::u16string(pScreen->m_Labels[0]->m_strText.GetString()));
        EXPECT_EQ(0, CountCommands(c.command)) << "not in the frame that adds the text";
        m_Driver.Frame();
        EXPECT_EQ(1, CountCommands(c.command)) << "with no delay, in the next frame";
        m_Driver.Frame();
        // The count before took the first command away, so this one is new.
        EXPECT_EQ(1, CountCommands(c.command)) << "again on every frame";
    }
}

TEST_F(IntroAndPuzzleTest, PuzzleScreenWaitsItsDelayOrATap)
{
    Layout("[test_set_1]\n");
    {
        // The count runs once a frame before the text and twice a frame after it.
        auto pScreen = OpenPuzzle(0, 40, nullptr);
        int before = UntilText(*pScreen);
        Commands();
        int after = 0;
        while (CountCommands(CMD_PUZZLE_NEXT_LEVEL) == 0 && after < 100)
            m_Driver.Frame(), ++after;
        // Together the two lines fix the first frame that reaches 40. If the text took 4 frames,
        // after must be 18: 4 + 36 is 40, while 17 frames give only 38.
        EXPECT_GE(before + 2 * after, 40);
        EXPECT_LT(before + 2 * (after - 1), 40);
    }
    {
        // A tap before the text acts in the frame after the text.
        auto pScreen = OpenPuzzle(0, 1000, nullptr);
        m_Driver.Frame();
        ASSERT_TRUE(pScreen->m_bTextPending);
        m_Driver.Tap(200, 300);
        EXPECT_TRUE(pScreen->m_bTapped);
        UntilText(*pScreen);
        Commands();
        m_Driver.Frame();
        EXPECT_EQ(1, CountCommands(CMD_PUZZLE_NEXT_LEVEL));
    }
}

TEST_F(IntroAndPuzzleTest, PuzzleScreenWithoutANextLevelRefusesToOpen)
{
    HRESULT hr = S_OK;
    m_Sounds.m_Music.clear();
    {
        // The block deletes the screen before the last checks, so a file or music left by its
        // deletion would be found too.
        auto pScreen = OpenPuzzle(0, 0, &hr);
        EXPECT_EQ(ERR_FAILED, hr);
        EXPECT_EQ(0, m_Root.m_Children.GetSize()) << "no window";
        EXPECT_TRUE(pScreen->m_Buttons.GetSize() == 0);
    }
    EXPECT_TRUE(m_Sounds.m_Music.empty()) << "no menu music";
    // An empty menu name would leave just the extension as the file name.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path(".ino"))) << "no state file without a menu name";
    EXPECT_TRUE(std::filesystem::is_empty(m_Dir.Path()));
}

TEST_F(IntroAndPuzzleTest, ResultScreensPlayTheirJingles)
{
    Layout("[youlose_wnd]\n[youwin_wnd]\nshowTimeInTicks=3\n" +
           ButtonSection("youlose_playagain_btn", 10, 10) + ButtonSection("youlose_mainmenu_btn", 10, 30));
    m_Sounds.Clear();
    std::unique_ptr<CYouLoseWnd> pLose(Open<CYouLoseWnd>(IDW_YOULOSE));
    std::unique_ptr<CYouWinWnd> pWin(Open<CYouWinWnd>(IDW_YOUWIN));
    // The requests must come in the order in which the screens were opened.
    EXPECT_EQ((std::vector<CSoundRecorder::SRequest>{{SND_YOU_LOSE, 64, 1}, {SND_YOU_WIN, 64, 1}}),
              m_Sounds.Requests());
    EXPECT_EQ(2, pLose->m_Buttons.GetSize());
    EXPECT_EQ(0, pWin->m_Buttons.GetSize());
    // The you-win screen closes by time, on every tick from then on.
    Commands();
    // Six frames leave at least two after the 3 ticks have run out; the exact first one is not
    // fixed.
    m_Driver.Frames(6);
    EXPECT_GE(CountCommands(CMD_YOUWIN_CLOSE), 2);
}
