// The game window on the default content of both builds: its keys of "main_wnd", its menu button, every
// way of starting a game, the saved game of one build refused by the other, and a smoke run of random
// play.
#include "core/base/CRandomSource.h"
#include "core/settings/SettingsStores.h"
#include "game/CGameWnd.h"
#include "tests/support/CDefaultContent.h"
#include "tests/support/CFrameDriver.h"
#include "tests/support/CMemoryBackBuffer.h"
#include "tests/support/CRecordingWindow.h"
#include "tests/support/CWindowTreeReset.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace
{
// The program name picks the content to load, and the size becomes that of the memory back buffer
// and of the root window.
struct SBuild
{
    const char* program;
    LONG width, height;
};
// The order matters: the saved-game test saves with entry 0 and expects entry 1 to refuse the
// file.
const SBuild kBuilds[] = {{"fizzlo", 480, 640}, {"fizzlo_qvga", 240, 320}};

// A game window of the default content under a recording root of the build's screen size, with the
// program folder in a temporary folder.
class CContentGame
{
public:
    explicit CContentGame(const SBuild& build)
        : m_Content(build.program), m_Screen(build.width, build.height), m_Driver(&m_Screen, &m_Root)
    {
        RECT rc = m_Screen.Rect();
        m_Root.Create(1, &rc, nullptr, WND_TOPMOST_FIRST);
        // The slash ends the name because file names are appended to it directly, as in programDir
        // + u"gamestate.ino".
        g_strProgramDir = (m_Dir.Path().u16string() + u"/").c_str();
    }
    ~CContentGame()
    {
        // The game goes first: an unfinished one is saved as it is deleted, and that needs the
        // program folder's name still set.
        m_pGame.reset();
        g_strProgramDir.Empty();
    }

    // Everything is set before Create. A null settings or set skips its call, so a restored game
    // can be started without naming a difficulty. The reference holds until the next Start or
    // until m_pGame is reset.
    CGameWnd& Start(int32_t type, int32_t state, const char* settings, const WCHAR* set, int32_t level = 0)
    {
        // The old window is deleted before the new one exists, so its save is written by the time
        // a GWS_RESTORE start looks for one.
        m_pGame.reset();
        m_pGame = std::make_unique<CGameWnd>();
        if (settings)
            m_pGame->LoadSettings(settings);
        if (set)
            m_pGame->SetPuzzleSet(set);
        m_pGame->SetPuzzleLevel(level);
        m_pGame->SetGameType(type);
        m_pGame->SetState(state);
        RECT rc = m_Screen.Rect();
        m_pGame->Create(IDW_GAME, &rc, &m_Root, WND_TOPMOST_FIRST);
        return *m_pGame;
    }

    // Members are destroyed in reverse order, so the folder outlives the rest, and the driver,
    // which holds pointers to the screen and the root, goes before both.
    CTestDir m_Dir;
    CWindowTreeReset m_Tree;
    CDefaultContent m_Content;
    CMemoryBackBuffer m_Screen;
    CRecordingWindow m_Root;
    CFrameDriver m_Driver;
    std::unique_ptr<CGameWnd> m_pGame;
};

// Takes the place of the installed random source for its lifetime and puts the previous one back,
// so instances must be nested, the last one made going first.
class CMersenneRandom : public CRandomSource
{
public:
    explicit CMersenneRandom(uint32_t seed) : m_Engine(seed) { m_pPrevious = CRandomSource::Install(this); }
    ~CMersenneRandom() override { CRandomSource::Install(m_pPrevious); }
    // Clearing the top bit keeps the result from 0 to 2147483647, so a remainder taken from it is
    // never negative.
    int32_t Next() override { return (int32_t)(m_Engine() & 0x7FFFFFFF); }

private:
    std::mt19937 m_Engine;
    CRandomSource* m_pPrevious = nullptr;
};
} // namespace

TEST(GameWndContent, LayoutGivesTheWholeScreenAndAGameModePerBuild)
{
    // Kept outside the loop, as each build's window is gone at the end of its pass.
    std::string modes[2];
    for (int b = 0; b < 2; ++b)
    {
        const SBuild& build = kBuilds[b];
        CContentGame game(build);
        ASSERT_EQ(game.m_Content.Status(), S_OK) << build.program;
        CGameWnd& wnd = game.Start(GAME_CLASSIC, GWS_NEW_CLASSIC, "medium_lvl", nullptr);
        EXPECT_EQ(wnd.m_rcWnd.left, 0) << build.program;
        EXPECT_EQ(wnd.m_rcWnd.top, 0) << build.program;
        EXPECT_EQ(wnd.m_rcWnd.right, build.width) << build.program;
        EXPECT_EQ(wnd.m_rcWnd.bottom, build.height) << build.program;
        EXPECT_FALSE(wnd.m_sGameMode.IsEmpty()) << build.program;
        modes[b] = wnd.m_sGameMode.GetAnsi();
        // The menu button is on the screen with its released and pressed pictures.
        const RECT& button = wnd.m_MenuButton.m_rcWindow;
        EXPECT_GT(button.right - button.left, 0) << build.program;
        EXPECT_GE(button.left, 0);
        EXPECT_LE(button.right, build.width);
        EXPECT_GE(button.top, 0);
        EXPECT_LE(button.bottom, build.height);
        EXPECT_GT(wnd.m_MenuButton.GetStateSprite(BST_RELEASED)->GetFrameCount(), 0) << build.program;
        EXPECT_GT(wnd.m_MenuButton.GetStateSprite(BST_PRESSED)->GetFrameCount(), 0) << build.program;
        // A tap on it asks for the menu.
        game.m_Driver.Frame();
        // The middle of the button is tapped: edges at 200 and 220 would give 210.
        game.m_Driver.Tap((button.left + button.right) / 2, (button.top + button.bottom) / 2);
        bool menu = false;
        for (const CRecordedMessage& m : game.m_Root.m_Messages)
            menu = menu || m.msg == CMD_GAME_MENU;
        EXPECT_TRUE(menu) << build.program;
        // A game deleted without this counts as left unfinished and is saved, as the saved-game
        // test relies on.
        wnd.SetGameOver();
    }
    EXPECT_NE(modes[0], modes[1]);
}

TEST(GameWndContent, EveryDifficultyAndPuzzleSetStartsWithoutFallingBack)
{
    for (const SBuild& build : kBuilds)
    {
        CContentGame game(build);
        ASSERT_EQ(game.m_Content.Status(), S_OK) << build.program;
        for (const char* level : {"easy_lvl", "medium_lvl", "hard_lvl"})
        {
            CGameWnd& wnd = game.Start(GAME_CLASSIC, GWS_NEW_CLASSIC, level, nullptr);
            EXPECT_EQ(wnd.m_Field.m_nCols, wnd.m_Settings.m_nFieldCols) << build.program << " " << level;
            // A new classic field has its starting rows full: 8 columns and 3 rows would make 24
            // bubbles.
            EXPECT_EQ(wnd.m_Field.m_nTotalBubbleCount,
                      wnd.m_Settings.m_nFieldCols * wnd.m_Settings.m_nFieldInitRows)
                << build.program << " " << level;
            // y grows downwards, so the starting rows must end above the rope line.
            EXPECT_LT(wnd.m_Field.m_nLowestBubY, wnd.m_Field.GetRopeLine());
            // The window was created in a starting state; these frames must take it on to
            // GWS_PLAYING.
            game.m_Driver.Frames(3);
            EXPECT_EQ(wnd.GetState(), GWS_PLAYING);
            wnd.SetGameOver();
        }
        for (const WCHAR* set : {u"easy_puzzle", u"medium_puzzle", u"hard_puzzle"})
        {
            CGameWnd& wnd = game.Start(GAME_PUZZLE, GWS_NEW_PUZZLE, nullptr, set);
            // The type and the field's flag would both show a start that had turned into a classic
            // game.
            EXPECT_EQ(wnd.GetGameType(), GAME_PUZZLE) << build.program;
            EXPECT_TRUE(wnd.m_Field.m_bIsPuzzle) << build.program;
            EXPECT_GT(wnd.m_Field.m_nTotalBubbleCount, 0) << build.program;
            game.m_Driver.Frames(3);
            EXPECT_EQ(wnd.GetState(), GWS_PLAYING);
            wnd.SetGameOver();
        }
    }
}

TEST(GameWndContent, SavedGameOfOneBuildIsNotTakenUpByTheOther)
{
    // This folder outlives both games. Each CContentGame points the program folder at a temporary
    // one of its own and empties the name when it goes, so the shared path is set again after each
    // construction.
    CTestDir folder;
    const std::u16string programDir = folder.Path().u16string() + u"/";
    {
        CContentGame vga(kBuilds[0]);
        ASSERT_EQ(vga.m_Content.Status(), S_OK);
        g_strProgramDir = programDir.c_str();
        vga.Start(GAME_CLASSIC, GWS_NEW_CLASSIC, "easy_lvl", nullptr);
        vga.m_pGame.reset(); // left unfinished: saved
        // Without a complete file the refusal below would prove nothing, since a missing save
        // could lead to a new game as well.
        ASSERT_TRUE(IsFinishedSave((programDir + u"gamestate.ino").c_str()));
        // The same build takes it up.
        CGameWnd& again = vga.Start(GAME_CLASSIC, GWS_RESTORE, nullptr, nullptr);
        EXPECT_EQ(again.m_Field.m_nCols, 8);
        EXPECT_STREQ(again.GetSettingsName(), "easy_lvl");
        // Left unfinished again, so the file is written once more for the other build to find.
        vga.m_pGame.reset();
    }
    CContentGame qvga(kBuilds[1]);
    ASSERT_EQ(qvga.m_Content.Status(), S_OK);
    g_strProgramDir = programDir.c_str();
    // The difficulty differs from the saved one to tell the outcomes apart: "easy_lvl" would mean
    // the save was taken up, "hard_lvl" that it was refused.
    CGameWnd& wnd = qvga.Start(GAME_CLASSIC, GWS_RESTORE, "hard_lvl", nullptr);
    EXPECT_EQ(wnd.GetGameType(), GAME_CLASSIC);
    EXPECT_STREQ(wnd.GetSettingsName(), "hard_lvl"); // a new game, not the saved one
    EXPECT_EQ(wnd.m_Field.m_nTotalBubbleCount, wnd.m_Settings.m_nFieldCols * wnd.m_Settings.m_nFieldInitRows);
    wnd.SetGameOver();
}

TEST(GameWndContent, RandomPlayRunsThousandsOfFrames)
{
    for (const SBuild& build : kBuilds)
    {
        CContentGame game(build);
        ASSERT_EQ(game.m_Content.Status(), S_OK) << build.program;
        CMersenneRandom random(1234);
        // The input has its own generator, so the numbers the game draws are not taken from the
        // input's sequence. Both seeds are fixed.
        std::mt19937 input(99);
        const char* levels[] = {"easy_lvl", "medium_lvl", "hard_lvl"};
        const WCHAR* sets[] = {u"easy_puzzle", u"medium_puzzle", u"hard_puzzle"};
        // Only games begun by startNext are counted; a restored one is not.
        int games = 0, ended = 0;
        // Even counts start classic games and odd ones puzzles, each pair moving on one
        // difficulty. Counts 0 to 3 give easy classic, easy puzzle level 1, medium classic and
        // medium puzzle level 3; count 6 is back at easy. The puzzle level stays from 0 to 4.
        auto startNext = [&]() {
            // Otherwise the command that ended the last game would be found again after the next
            // frame and end the new game too.
            game.m_Root.m_Messages.clear();
            if (games % 2 == 0)
                game.Start(GAME_CLASSIC, GWS_NEW_CLASSIC, levels[games / 2 % 3], nullptr);
            else
                game.Start(GAME_PUZZLE, GWS_NEW_PUZZLE, nullptr, sets[games / 2 % 3], games % 5);
            ++games;
        };
        startNext();
        const DWORD keys[] = {0x25, 0x27, 0x0D, 'A', 0x26};
        for (int frame = 0; frame < 3000; ++frame)
        {
            // Values 6 and 7 leave the frame without input. Presses and releases are drawn
            // independently, so a release may come with nothing held and a press may be repeated.
            switch (input() % 8)
            {
            // The firing key has a case of its own besides its place in keys: 1/8 + 1/40 is 15
            // percent, or about 450 of the 3000 frames.
            case 5:
                game.m_Driver.KeyDown(0x0D);
                break;
            case 0:
                game.m_Driver.KeyDown(keys[input() % 5]);
                break;
            case 1:
                game.m_Driver.KeyUp(keys[input() % 5]);
                break;
            case 2:
                game.m_Driver.PenDown((int)(input() % build.width), (int)(input() % build.height));
                break;
            case 3:
                game.m_Driver.PenMove((int)(input() % build.width), (int)(input() % build.height));
                break;
            case 4:
                game.m_Driver.PenUp((int)(input() % build.width), (int)(input() % build.height));
                break;
            default:
                break;
            }
            game.m_Driver.Frame();
            bool over = false;
            // The messages are kept from frame to frame, so the whole list is searched each time.
            for (const CRecordedMessage& m : game.m_Root.m_Messages)
                over = over || m.msg == CMD_GAME_LOST || m.msg == CMD_GAME_WON || m.msg == CMD_LEVEL_DONE;
            if (over)
            {
                ++ended;
                // Marked as over before startNext deletes it, so that it is not saved as an
                // unfinished game.
                game.m_pGame->SetGameOver();
                startNext();
            }
            else if (input() % 1500 == 0)
                startNext(); // left unfinished: saved, and taken up again below
            // Drawn on every frame, whatever happened above, so it comes about three times in a
            // run. It may also hit a game that startNext has just begun, which is then saved and
            // restored at once.
            if (input() % 1000 == 0)
            {
                game.m_pGame.reset();
                game.Start(GAME_CLASSIC, GWS_RESTORE, nullptr, nullptr);
            }
        }
        EXPECT_GT(games, 1) << build.program;
        // The last frame may fall while a game is being lost or cleared, so these states are as
        // good as playing.
        EXPECT_TRUE(game.m_pGame->GetState() == GWS_PLAYING || game.m_pGame->GetState() == GWS_LOSING ||
                    game.m_pGame->GetState() == GWS_CLEARED);
        RecordProperty(build.program, std::to_string(games) + " games, " + std::to_string(ended) + " ended");
    }
}
