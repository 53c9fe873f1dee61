/*
 * Drives the game window through its whole life: starting classic and puzzle games, counting
 * shots, losing, clearing, key and stylus input, and saving. A test usually adds settings or
 * levels first, then calls NewGame() or NewPuzzle(), advances time with Frame() and sends input
 * through m_Driver. Results are read from the window's own members or from Commands(), which
 * reports what the root window was sent. Some tests replace globals such as g_pBuild,
 * g_strProgramDir or the sound observer, and these put the old value back before they end. The
 * counter test needs no window, because it calls CountStuckShot() directly.
 */
#include "core/app/BuildConfig.h"
#include "core/sound/CSoundObserver.h"
#include "tests/game/FieldGrid.h"
#include "tests/game/GameWndFixture.h"
#include "tests/support/CPixelReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// The counter values at which the ceiling came down and rows came, over stuck shots from counter 1 until
// the counter reaches the limit.
struct SCounterRun
{
    // Ceiling entries hold the counter after the shot itself. Row entries also include the extra
    // step of a ceiling that came down on the same shot.
    std::vector<int32_t> ceilings, rows;
};

// Feeds each returned counter into the next call, so a single wrong step shifts all later entries.
// The loop ends because a stuck shot raises the counter by at least one.
SCounterRun RunCounter(int32_t down, int32_t newRow, int32_t limit)
{
    SCounterRun run;
    int32_t counter = 1;
    while (counter < limit)
    {
        CGameWnd::SShotCount c = CGameWnd::CountStuckShot(counter, down, newRow);
        int32_t stuck = counter + 1;
        if (c.lowerCeiling)
            run.ceilings.push_back(stuck);
        // The row period is tested against the counter after the ceiling's step. With periods 3
        // and 4, the shot that makes 3 lowers the ceiling, moves the counter to 4 and so brings a
        // row too.
        if (c.addRow)
            run.rows.push_back(stuck + (c.lowerCeiling ? 1 : 0));
        // One step for the shot, one for a lowered ceiling and one for a new row: the shot from 2
        // with periods 3 and 4 ends at 5.
        EXPECT_EQ(c.counter, stuck + (c.lowerCeiling ? 1 : 0) + (c.addRow ? 1 : 0));
        counter = c.counter;
    }
    return run;
}

// Records music requests for as long as it lives. It must be created before the call whose music
// is to be heard, and recorders must be destroyed in the reverse order of their creation, since
// each puts back the observer it found.
class CMusicRecorder : public CSoundObserver
{
public:
    CMusicRecorder() { m_pPrevious = GetSoundManager()->SetObserver(this); }
    ~CMusicRecorder() override { GetSoundManager()->SetObserver(m_pPrevious); }
    void OnPlaySound(DWORD, int32_t, int32_t) override {}
    void OnPlayMusic(DWORD id, int32_t volume, int32_t loops) override
    {
        // Stored as a plain vector of three numbers so that a test can compare the whole recording
        // with a braced list.
        m_Music.push_back({(int32_t)id, volume, loops});
    }

    std::vector<std::vector<int32_t>> m_Music;

private:
    CSoundObserver* m_pPrevious = nullptr;
};
} // namespace

TEST(GameWndCounter, CeilingAndNewRowsComeAtMultiplesOfTheCounter)
{
    struct SCase
    {
        // Periods for the ceiling and the new rows, and the counter value at which the run stops.
        int32_t down, newRow, limit;
        std::vector<int32_t> ceilings, rows;
    };
    const SCase cases[] = {
        {20, 40, 70, {20, 40, 60}, {}}, // every multiple of 40 is taken by the ceiling first
        {10, 15, 64, {10, 20, 30, 40, 50, 60}, {15, 45}},
        {10, 30000, 64, {10, 20, 30, 40, 50, 60}, {}}, // a puzzle
        {0, 0, 50, {}, {}},                            // 0 means never
        {-4, 7, 30, {}, {7, 14, 21, 28}},              // a negative period means never as well
        {3, 4, 14, {3, 6, 12}, {4, 8}},                // each step moves the counter on: 9 is passed over
    };
    for (const SCase& c : cases)
    {
        SCounterRun run = RunCounter(c.down, c.newRow, c.limit);
        EXPECT_EQ(run.ceilings, c.ceilings) << c.down << "/" << c.newRow;
        EXPECT_EQ(run.rows, c.rows) << c.down << "/" << c.newRow;
    }
    // The counter does not wrap.
    EXPECT_EQ(CGameWnd::CountStuckShot(INT32_MAX, 0, 0).counter, INT32_MAX);
}

using GameWndTest = GameWndFixture;

TEST_F(GameWndTest, NewClassicGameStartsFromTheSettingsRecord)
{
    // Has to come before NewGame(), which starts the game from this record; the 5 is looked for in
    // the field below.
    OverrideFirst("test_lvl", "m_nShootsToTraceOff=5\n");
    CMusicRecorder music;
    NewGame();
    CGameWnd& game = Game();
    EXPECT_EQ(game.GetState(), GWS_PLAYING);
    EXPECT_EQ(game.GetGameType(), GAME_CLASSIC);
    EXPECT_STREQ(game.GetSettingsName(), "test_lvl");
    EXPECT_EQ(game.m_Field.m_nCols, 7);
    EXPECT_EQ(game.m_Field.m_nTotalBubbleCount, 21); // three random rows
    EXPECT_EQ(DumpGrid(game.m_Field).size(), 3u);
    EXPECT_TRUE(FieldInvariant(game.m_Field));
    EXPECT_FALSE(game.m_Field.m_bIsPuzzle);
    EXPECT_EQ(game.m_Field.GetShootsToTraceOff(), 5);
    EXPECT_EQ(game.m_nShootCounter, 1);
    EXPECT_EQ(game.m_Field.m_pGun, &game.m_Gun);
    EXPECT_EQ(game.m_Gun.GetState(), GUN_LOADING);
    EXPECT_EQ(game.m_Shot.GetIndex(), 0);
    EXPECT_EQ(g_pFocusWindow, &game);
    // Comparing the masked style with the flag itself, not with zero, also holds if the flag has
    // several bits.
    EXPECT_EQ(game.m_nStyle & WND_OVERLAY, WND_OVERLAY);
    // Exactly one request is expected, so music started twice would fail here as well.
    EXPECT_EQ(music.m_Music, (std::vector<std::vector<int32_t>>{{(int32_t)SND_MUSIC_GAME, 64, 0}}));
    // The menu button is the game's only child, from its section.
    ASSERT_EQ(game.m_Children.GetSize(), 1);
    EXPECT_EQ(game.m_Children[0], &game.m_MenuButton);
    EXPECT_EQ(game.m_MenuButton.m_nID, IDC_GAME_MENU);
    EXPECT_EQ(game.m_MenuButton.m_rcWindow.left, MENU_BUTTON.left);
    EXPECT_EQ(game.m_MenuButton.m_rcWindow.bottom, MENU_BUTTON.bottom);
    // The version box is the root's and holds the modal window, hidden.
    EXPECT_EQ(g_pModalWindow, &game.m_VersionBox);
    EXPECT_FALSE(game.m_VersionBox.m_bVisible);
}

TEST_F(GameWndTest, VersionBoxIsMadeHiddenAndTakesNothing)
{
    // The global is pointed at a local object below, so the old pointer must be back before that
    // object goes out of scope. The checks here are EXPECT_ ones, which do not leave the test
    // early.
    const BuildConfig* pOldBuild = g_pBuild;
    BuildConfig qvga = {};
    qvga.pszBuildTime = "11:53:54";
    const struct
    {
        const BuildConfig* pBuild;
        // The doubled backslashes mean that the label holds a backslash followed by the letter n,
        // not a line feed.
        const char16_t* text;
    } cases[] = {
        {nullptr, u"\\nVelkoFizzlo.\\nVersion 1.1 (879)\\nMay  4 2006 11:55:27"},
        {&qvga, u"\\nVelkoFizzlo.\\nVersion 1.1 (879)\\nMay  4 2006 11:53:54"},
    };
    for (const auto& c : cases)
    {
        // Set before NewGame() because the box gets its text while the game window is being made.
        // Without a build record the time reads 11:55:27; with one, its own build time is used.
        g_pBuild = c.pBuild;
        NewGame();
        CMessageBox& box = Game().m_VersionBox;
        EXPECT_EQ(std::u16string(box.m_Label.m_strText.GetString()), c.text);
        EXPECT_EQ(box.m_nID, IDW_VERSION_BOX);
        EXPECT_EQ(box.m_pParent, &m_Root);
        EXPECT_EQ(box.m_rcWindow.left, 70);
        EXPECT_EQ(box.m_rcWindow.top, 120);
        EXPECT_EQ(box.m_OkButton.m_pParent, &box) << "OK alone";
        EXPECT_EQ(box.m_CancelButton.m_pParent, nullptr);
        EXPECT_EQ(box.m_Label.m_nAlign, LBL_ALIGN_CENTER);
        EXPECT_EQ(g_pModalWindow, &box);
        EXPECT_FALSE(box.m_bVisible);

        // Hidden, the box is neither ticked nor drawn, and the stylus still reaches the game.
        Frames(3);
        EXPECT_EQ(box.m_nTicks, 0);
        CPixelReader pixels(m_Screen);
        // The point lies 50 pixels right of and 30 below the box's corner at (70, 120), so a drawn
        // box would show there.
        EXPECT_FALSE(pixels.Is(120, 150, 0x0000FF00)) << "the box's green picture";
        m_Driver.PenDown(120, 290);
        EXPECT_TRUE(Game().m_Gun.m_bDragging);
        m_Driver.PenUp(120, 290);

        // The game window's own answer to the box: its OK hides it; nothing else does.
        CWindow other;
        // A real window that is not the box, next to the null sender below: an OK must come from
        // the box itself to count.
        other.m_nID = 5;
        const struct
        {
            const CWindow* pSender;
            MSGPARAM extra;
            bool hidden;
        } answers[] = {{&box, MB_RESULT_OK, true},
                       {&box, MB_RESULT_CANCEL, false},
                       {&other, MB_RESULT_OK, false},
                       {nullptr, MB_RESULT_OK, false}};
        for (const auto& a : answers)
        {
            // Shown again before every answer, or the first OK would leave the box hidden for the
            // cases that expect it to stay.
            box.m_bVisible = TRUE;
            // The answer is unhandled even when the box gets hidden, so the return value does not
            // tell whether anything happened.
            EXPECT_EQ(Game().OnMessage(MSG_BOX_RESULT, (MSGPARAM)a.pSender, a.extra), MR_UNHANDLED);
            EXPECT_EQ(box.m_bVisible == FALSE, a.hidden) << a.extra;
        }
        box.m_bVisible = FALSE;

        // The box goes with the game window and hands the modal window back.
        EndGame();
        EXPECT_EQ(g_pModalWindow, nullptr);
        EXPECT_EQ(m_Root.m_Children.GetSize(), 0);
    }
    g_pBuild = pOldBuild;
}

TEST_F(GameWndTest, PuzzleLevelStartsFromItsLayout)
{
    // The fields are checked one by one below: "down" becomes the ceiling period, "belt" the
    // number of bubbles shown ahead, and "ammo" both the ammunition size and its order.
    AddPuzzles("level\ndown 6\nbelt 2\nammo G R Y G\n"
               "| R R G . . . .\n"
               "|  . Y . . . . .\n"
               "| a X C . . . .\n");
    NewPuzzle(0);
    CGameWnd& game = Game();
    EXPECT_EQ(game.GetState(), GWS_PLAYING);
    EXPECT_EQ(game.GetGameType(), GAME_PUZZLE);
    EXPECT_EQ(DumpGrid(game.m_Field), (GridRows{"R R G . . . .", " . Y . . . . .", "a X C . . . ."}));
    EXPECT_EQ(game.m_Field.m_nTotalBubbleCount, 7);
    // Field rows count from 1 here, so m_Rows[3] is the third line of the layout; its "a" is the
    // bonus and its "X" the bomb.
    EXPECT_EQ(game.m_Field.m_Rows[3][0].GetType(), BUBTYPE_BONUS);
    EXPECT_EQ(game.m_Field.m_Rows[3][1].GetType(), BUBTYPE_BOMB);
    EXPECT_TRUE(game.m_Field.m_bIsPuzzle);
    EXPECT_EQ(game.m_nShootCounter, 1);
    EXPECT_EQ(game.m_Settings.m_nShootsToFieldDown, 6);
    // The counter first reaches a multiple of 30000 after thousands of shots, so a puzzle gets no
    // new rows in ordinary play.
    EXPECT_EQ(game.m_Settings.m_nShootsToNewRow, 30000);
    EXPECT_EQ(game.m_Settings.m_nMaxAmmoBomb + game.m_Settings.m_nMaxAmmoPointers +
                  game.m_Settings.m_nMaxAmmoMulticolors,
              0);
    EXPECT_EQ(game.m_Settings.m_nFieldCols, 7);
    EXPECT_EQ(game.m_Settings.m_nGunAmmoSize, 4);
    EXPECT_EQ(game.m_Settings.m_nShowNextAmmo, 2);
    // The ammunition G R Y G is used from the front: G is loaded, the belt of two shows R and Y,
    // and the last G waits.
    EXPECT_EQ(game.m_Gun.m_Loaded.GetIndex(), G);
    EXPECT_EQ(BeltKinds(game.m_Gun), (std::vector<int32_t>{R, Y}));
    EXPECT_EQ(game.m_Field.GetShootsToTraceOff(), 3);
}

TEST_F(GameWndTest, FailedRestoreOrLevelStartsAClassicGame)
{
    AddPuzzles("level\nammo R R R R\n| R R . . . . .\n"); // level 0 loads; the others are broken below
    // Level 1 announces three rows but has sections for two, without cells. Its count of 40 is
    // more than the 21 cells of a 7 by 3 field, so a count left over from the failed load would
    // stand out.
    m_Settings.Add("[test_puzzle_1_bubble_field]\nm_nCols=7\nm_nRows=3\nm_nTotalBubbleCount=40\n"
                   "[test_puzzle_1 0]\n[test_puzzle_1 1]\n[test_puzzle_1_bubble_gun]\n"
                   "[test_puzzle_1_bubble_gun_ammo]\nammo_idx0=1\n");
    // Level 2 is complete in its shape, 3 columns by 2 rows, so that the load fails on a cell's
    // kind and not on a missing section.
    std::string badKind = "[test_puzzle_2_bubble_field]\nm_nCols=3\nm_nRows=2\nm_nTotalBubbleCount=1\n"
                          "[test_puzzle_2 0]\n[test_puzzle_2 1]\n";
    // Row 0 gets kind 1 throughout; row 1 gets 0, 9, 0, where the 9 is the kind outside the store.
    for (int c = 0; c < 3; ++c)
        badKind += "[test_puzzle_2 0 " + std::to_string(c) + "]\nm_nPhizBubIdx=1\n[test_puzzle_2 1 " +
                   std::to_string(c) + "]\nm_nPhizBubIdx=" + (c == 1 ? "9" : "0") + "\n";
    m_Settings.Add(badKind + "[test_puzzle_2_bubble_gun]\n[test_puzzle_2_bubble_gun_ammo]\nammo_idx0=1\n");

    struct SCase
    {
        const char* what;
        int32_t state;
        int32_t level;
    };
    // The restore case names level 0, which would load, and so shows that a failed restore falls
    // back to a classic game and not to the chosen level.
    const SCase cases[] = {
        {"no saved game", GWS_RESTORE, 0},
        {"no such level", GWS_NEW_PUZZLE, 5},
        {"a level without its rows", GWS_NEW_PUZZLE, 1},
        {"a level with a kind outside the store", GWS_NEW_PUZZLE, 2},
    };
    for (const SCase& c : cases)
    {
        // The type is set to puzzle on purpose: finding GAME_CLASSIC afterwards proves that the
        // fallback changed it.
        NewGame([&](CGameWnd& game) {
            game.LoadSettings("test_lvl");
            game.SetPuzzleSet(u"test_puzzle");
            game.SetPuzzleLevel(c.level);
            game.SetGameType(GAME_PUZZLE);
            game.SetState(c.state);
        });
        CGameWnd& game = Game();
        EXPECT_EQ(game.GetState(), GWS_PLAYING) << c.what;
        EXPECT_EQ(game.GetGameType(), GAME_CLASSIC) << c.what;
        EXPECT_FALSE(game.m_Field.m_bIsPuzzle) << c.what;
        // The classic field counts its own bubbles only, so it can be won.
        EXPECT_EQ(game.m_Field.m_nTotalBubbleCount, 21) << c.what;
        EXPECT_TRUE(FieldInvariant(game.m_Field)) << c.what;
        EXPECT_EQ(game.m_nShootCounter, 1) << c.what;
        // Ends the game before the next case replaces its window, since a game left unfinished is
        // saved when it goes.
        game.SetGameOver();
    }
}

TEST_F(GameWndTest, LosingDimsTheScreenAndReportsTheScoreAfterFortyTicks)
{
    // Ten rows reach the rope: the lowest bubble's bottom is at 26 x 10 + 30 = 290.
    std::string level = "level\nammo R R R R\n";
    for (int r = 0; r < 10; ++r)
        level += "| R . . . . . .\n";
    AddPuzzles(level);
    NewPuzzle(0);
    Game().SetScore(123);
    Frame();
    CPixelReader pixels(m_Screen);
    // Taken after the first losing frame, when the opacity is still 0, so this is the undimmed
    // colour.
    const COLORREF before = pixels.Color(230, 200);
    EXPECT_EQ(Game().GetState(), GWS_LOSING);

    std::vector<int32_t> drawn;
    int firstLost = 0;
    // Starts at 2 because the frame above was tick 1. The opacity is read before each frame, which
    // makes the first entry the value left by tick 1.
    for (int tick = 2; tick <= 45; ++tick)
    {
        drawn.push_back(Game().m_nDimOpacity);
        Frame();
        if (!firstLost && !Commands().empty())
            firstLost = tick;
    }
    EXPECT_EQ(firstLost, 40); // the 40th tick in the losing state
    drawn.resize(11);
    // The opacity grows by 17 a tick and stops at 150: eight steps give 136, and the ninth would
    // give 153.
    EXPECT_EQ(drawn, (std::vector<int32_t>{0, 17, 34, 51, 68, 85, 102, 119, 136, 150, 150}));
    EXPECT_NE(pixels.Color(230, 200), before);
    // Every tick from then on sends the score.
    CommandList commands = Commands();
    // Ticks 40 to 45, one command each.
    ASSERT_EQ(commands.size(), 6u);
    for (const auto& c : commands)
        EXPECT_EQ(c, (std::pair<DWORD, MSGPARAM>{CMD_GAME_LOST, 123}));
    // The crossbow no longer moves.
    EXPECT_NE(Game().m_Gun.GetState(), GUN_READY);
}

TEST_F(GameWndTest, ClearingWaitsForTheBurstAndFallingBubbles)
{
    struct SCase
    {
        int32_t type;
        DWORD command;
    };
    for (const SCase& c : {SCase{GAME_PUZZLE, CMD_LEVEL_DONE}, SCase{GAME_CLASSIC, CMD_GAME_WON}})
    {
        // Commands left from the puzzle case would end the waiting loop of the classic case before
        // its first frame.
        m_Root.m_Messages.clear();
        NewGame();
        CGameWnd& game = Game();
        game.SetGameType(c.type);
        // Two red bubbles above the crossbow and a green one hanging from them, which falls.
        SetGrid(game.m_Field, {". . . R R . .", " . . . . G . ."});
        ASSERT_TRUE(UntilReady());
        // The copy from the store must take over the loaded bubble's rectangle before it replaces
        // that bubble, or the shot would not start from the crossbow. A red shot completes a group
        // of three with the two red ones.
        CBubble red = game.m_Field.m_Store[R];
        red.SetRect(game.m_Gun.m_Loaded.m_oRect);
        game.m_Gun.m_Loaded = red;
        game.SetScore(5);
        ASSERT_TRUE(FireAndWait());
        // The count drops to zero as soon as the shot lands, while the bubbles are still bursting
        // and falling, so the count alone cannot be the signal for a finished level.
        EXPECT_EQ(game.m_Field.m_nTotalBubbleCount, 0);
        int frames = 0;
        // The limit of 200 frames lets the test fail instead of hanging if the command never
        // comes.
        while (Commands().empty() && frames < 200)
        {
            // Checked before each frame: as long as no command was sent, at least one of the two
            // lists must still hold a bubble.
            EXPECT_TRUE(game.m_Field.m_DyingBubbles.GetSize() > 0 ||
                        game.m_Field.m_FallingBubbles.GetSize() > 0)
                << "cleared with nothing left to finish";
            Frame();
            ++frames;
        }
        EXPECT_GT(frames, 3);
        EXPECT_EQ(game.GetState(), GWS_CLEARED);
        Frame();
        const MSGPARAM value = c.type == GAME_PUZZLE ? 0 : (MSGPARAM)game.GetScore();
        EXPECT_GT(game.GetScore(), 5);
        // The command is repeated on every tick in the cleared state, hence two equal entries
        // after one more frame. A puzzle sends 0, a classic game its score.
        EXPECT_EQ(Commands(), (CommandList{{c.command, value}, {c.command, value}}));
        game.SetGameOver();
    }
}

TEST_F(GameWndTest, HeldKeysTurnTheCrossbowFasterAfterTheSwitch)
{
    NewGame();
    ASSERT_TRUE(UntilReady());
    // Returns how far the angle moved in each tick, which shows the speed and the clamp where the
    // final angle alone would not.
    auto deltas = [&](int ticks) {
        std::vector<int32_t> steps;
        for (int i = 0; i < ticks; ++i)
        {
            int32_t before = Game().m_Gun.m_nAngle;
            Frame();
            steps.push_back(Game().m_Gun.m_nAngle - before);
        }
        return steps;
    };
    m_Driver.KeyDown(0x25); // left
    // Eleven slow steps make 1100 and the ten growing ones from 200 to 1100 make 6500. That leaves
    // 400 of the 8000 for the next tick and nothing for the one after.
    std::vector<int32_t> expected(11, -100);
    for (int32_t s = 200; s <= 1100; s += 100)
        expected.push_back(-s);
    expected.push_back(-400); // clamped at -8000
    expected.push_back(0);
    EXPECT_EQ(deltas(23), expected);
    EXPECT_EQ(Game().m_Gun.m_nAngle, -8000);

    // Both keys: the step takes the sign of the last key pressed and grows toward the left key.
    m_Driver.KeyDown(0x27); // right, left still held
    // The step starts at +100 for the right key. After eleven ticks the held left key takes 100
    // off it each tick, giving 0, -100 and -200.
    EXPECT_EQ(deltas(14),
              (std::vector<int32_t>{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 0, -100, -200}));
    m_Driver.KeyUp(0x25);
    // With the right key alone the step goes on from -200 and gains 100 a tick, so the crossbow
    // still turns left once before it stops.
    EXPECT_EQ(deltas(2), (std::vector<int32_t>{-100, 0}));
    m_Driver.KeyUp(0x27);
    EXPECT_EQ(deltas(3), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(GameWndTest, FireKeysShootOnlyWhenReadyAndNothingFlies)
{
    for (DWORD vk : std::vector<DWORD>{0x0D, 'A', 'B', 'C'})
    {
        NewGame();
        m_Driver.KeyDown(vk);
        EXPECT_EQ(Game().m_Shot.GetIndex(), 0) << "loading: " << vk;
        ASSERT_TRUE(UntilReady());
        m_Driver.KeyDown(0x26); // up is not a fire key
        EXPECT_EQ(Game().m_Shot.GetIndex(), 0);
        // Read before firing, because the shot takes the loaded bubble's index; index 0 means that
        // nothing flies.
        const int32_t loaded = Game().m_Gun.m_Loaded.GetIndex();
        m_Driver.KeyDown(vk);
        EXPECT_EQ(Game().m_Shot.GetIndex(), loaded) << vk;
        // Forcing the crossbow ready leaves the flying bubble as the one thing that can stop the
        // next shot. Had it fired, the state would no longer be ready.
        Game().m_Gun.SetState(GUN_READY);
        m_Driver.KeyDown(vk);
        EXPECT_EQ(Game().m_Gun.GetState(), GUN_READY) << "a second shot while one flies: " << vk;
        Game().SetGameOver();
    }
}

TEST_F(GameWndTest, PausedGameTakesNoKeysAndForgetsHeldOnes)
{
    NewGame();
    ASSERT_TRUE(UntilReady());
    m_Driver.KeyDown(0x25);
    Frame();
    const int32_t angle = Game().m_Gun.m_nAngle;
    EXPECT_EQ(angle, -100);

    // The in-game menu takes the game out of its parent's children; keys still reach its focus.
    m_Root.RemoveChild(&Game());
    m_Driver.KeyDown(0x0D);
    m_Driver.KeyDown(0x27);
    EXPECT_EQ(Game().m_Shot.GetIndex(), 0);
    // No key release was ever sent, so the flag was dropped by the game itself. Otherwise the
    // crossbow would go on turning once the game is back.
    EXPECT_FALSE(Game().m_bKeyLeft);
    EXPECT_FALSE(Game().m_bKeyRight);

    m_Root.AddChild(&Game());
    Frames(3);
    EXPECT_EQ(Game().m_Gun.m_nAngle, angle);
    EXPECT_EQ(Game().m_Shot.GetIndex(), 0);
    m_Driver.KeyDown(0x0D);
    EXPECT_NE(Game().m_Shot.GetIndex(), 0);
}

TEST_F(GameWndTest, StylusAimsOutsideTheInfoAreaAndFiresOnLifting)
{
    // The area spans 100 to 110 across and 250 to 260 down; the press and the move below use its
    // two lower corners.
    OverrideFirst("main_wnd", "infoTopX=100\ninfoTopY=250\ninfoBotX=110\ninfoBotY=260\n");
    NewGame();
    ASSERT_TRUE(UntilReady());
    // Inside the info area (edges included) nothing starts.
    m_Driver.PenDown(110, 260);
    EXPECT_FALSE(Game().m_Gun.m_bDragging);
    m_Driver.PenMove(100, 260);
    EXPECT_EQ(Game().m_Gun.m_nAngle, 0);
    m_Driver.PenUp(100, 260);
    EXPECT_EQ(Game().m_Shot.GetIndex(), 0);

    // A drag on the crossbow turns it and fires when lifted.
    m_Driver.PenDown(120, 290);
    m_Driver.PenMove(140, 290);
    // 20 pixels to the right turn the crossbow by 2000, or 100 per pixel. Positive angles point
    // right, as the shot's positive DX confirms.
    EXPECT_EQ(Game().m_Gun.m_nAngle, 2000);
    m_Driver.PenUp(140, 290);
    EXPECT_NE(Game().m_Shot.GetIndex(), 0);
    EXPECT_GT(Game().m_Shot.GetDX(), 0);
    Game().SetGameOver();
}

TEST_F(GameWndTest, StylusWhileLosingIsIgnoredButAnEarlierDragStillFires)
{
    NewGame();
    ASSERT_TRUE(UntilReady());
    m_Driver.PenDown(120, 290);
    // Written straight into the member, so the game is losing while its field and crossbow stay as
    // they were. Lifting the stylus still fires because the drag began earlier.
    Game().m_nGameState = GWS_LOSING;
    m_Driver.PenUp(120, 290);
    EXPECT_NE(Game().m_Shot.GetIndex(), 0);

    // Clears the first shot and makes the crossbow ready again, so that the losing state alone can
    // refuse the second press.
    Game().m_Shot.Clear();
    Game().m_Gun.SetState(GUN_READY);
    m_Driver.PenDown(120, 290);
    EXPECT_FALSE(Game().m_Gun.m_bDragging);
    m_Driver.PenUp(120, 290);
    EXPECT_EQ(Game().m_Shot.GetIndex(), 0);
    Game().SetGameOver();
}

TEST_F(GameWndTest, MenuButtonPressSendsTheMenuCommand)
{
    NewGame();
    Frame();
    m_Root.m_Messages.clear();
    m_Driver.PenDown(MENU_BUTTON.left + 5, MENU_BUTTON.top + 5);
    // The command goes out on the press; lifting the stylus adds no second one.
    EXPECT_EQ(Commands(), (CommandList{{CMD_GAME_MENU, 0}}));
    EXPECT_FALSE(Game().m_Gun.m_bDragging);
    m_Driver.PenUp(MENU_BUTTON.left + 5, MENU_BUTTON.top + 5);
    EXPECT_EQ(Commands().size(), 1u);
    // The game answers other messages as unhandled, and a press from another control as handled.
    EXPECT_EQ(Game().OnMessage(MSG_PRESSED, 0, 4711), MR_HANDLED);
    EXPECT_EQ(Game().OnMessage(MSG_BOX_RESULT, 0, 1), MR_UNHANDLED);
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(GameWndTest, GameWindowWithoutParentGoesQuietly)
{
    Install();
    // Clears the fixture's window tree first, so that the game, created without a parent, can
    // become the root window.
    m_Tree.Clear();
    auto game = std::make_unique<CGameWnd>();
    game->LoadSettings("test_lvl");
    game->SetState(GWS_NEW_CLASSIC);
    game->Create(IDW_GAME, &SCREEN, nullptr, 0);
    EXPECT_EQ(g_pRootWindow, game.get());
    EXPECT_EQ(g_pFocusWindow, game.get());
    // Ticked by hand, since this game hangs under no parent that would pass ticks on.
    game->Tick(0);
    game.reset();
    EXPECT_EQ(g_pFocusWindow, nullptr);
    EXPECT_EQ(g_pRootWindow, nullptr);
    // A game left unfinished is saved even then.
    EXPECT_TRUE(FileExists("gamestate.ino"));
}

TEST_F(GameWndTest, DestroyingGivesTheFocusToTheParent)
{
    NewGame();
    EXPECT_EQ(g_pFocusWindow, &Game());
    EndGame();
    // With a parent the focus goes back to it, where a game without one leaves it null.
    EXPECT_EQ(g_pFocusWindow, &m_Root);
    EXPECT_EQ(m_Root.m_Children.GetSize(), 0);
}

TEST_F(GameWndTest, ZeroPeriodsNeverComeAndNegativeRowsAddNone)
{
    OverrideFirst("test_lvl", "m_nShootsToFieldDown=0\nm_nShootsToNewRow=0\nm_nFieldInitRows=-3\n");
    NewGame();
    EXPECT_EQ(Game().m_Field.m_nTotalBubbleCount, 0);
    EXPECT_EQ(Game().m_nShootCounter, 1);
    // Nothing to shoot at: the empty field is cleared at once.
    Frame();
    // One frame gives one command, and its value is 0 because nothing was scored.
    EXPECT_EQ(Commands(), (CommandList{{CMD_GAME_WON, 0}}));

    // Shots on a field with bubbles never bring the ceiling down or a row in.
    NewGame();
    SetGrid(Game().m_Field, {"R G Y R G Y R", " Y R G Y R G Y", "G Y R G Y R G"});
    Game().m_nGameState = GWS_PLAYING;
    for (int shot = 0; shot < 6; ++shot)
        ASSERT_TRUE(FireAndWait());
    EXPECT_EQ(Game().m_Field.m_nFirstRowWithBubbles, 1);
    // Six shots take the counter from 1 to 7. A lowered ceiling or a new row would have added a
    // step of its own.
    EXPECT_EQ(Game().m_nShootCounter, 7);
    Game().SetGameOver();
}

TEST_F(GameWndTest, SaveFolderIsTheProgramFolderOrElseTheStateFolder)
{
    EXPECT_EQ(GetSaveFolder(), g_strProgramDir);
    CTestDir state;
    const std::string folder = state.Path().string() + "/";
    const char* old = std::getenv("FIZZLO_PROGRAM_DIR");
    // The value is copied because setenv() may invalidate the pointer from getenv(). After that
    // the pointer serves only to tell an unset variable from an empty one.
    const std::string kept = old ? old : "";
    ::setenv("FIZZLO_PROGRAM_DIR", folder.c_str(), 1);
    const CWString program = g_strProgramDir;
    // An empty program folder makes GetSaveFolder() fall back to the environment variable.
    g_strProgramDir.Empty();
    EXPECT_EQ(GetSaveFolder(), CWString(std::u16string(folder.begin(), folder.end()).c_str()));
    g_strProgramDir = program;
    if (old)
        ::setenv("FIZZLO_PROGRAM_DIR", kept.c_str(), 1);
    else
        ::unsetenv("FIZZLO_PROGRAM_DIR");
    // A game window keeps the folder it found first.
    NewGame();
    EndGame();
    EXPECT_TRUE(IsFinishedSave(FilePath("gamestate.ino").c_str()));
    // The save went to the program folder, so the state folder must hold none.
    EXPECT_FALSE(IsFinishedSave((state.Path().u16string() + u"/gamestate.ino").c_str()));
}

// The game is lost once the lowest bubble's bottom edge reaches the rope line: at it counts.
TEST_F(GameWndTest, LoseTestAtTheRopeLine)
{
    const struct
    {
        const char* what;
        int32_t ropeFromLowest; // the rope line less the lowest bubble's bottom edge
        int32_t state;
    } cases[] = {
        {"rope one pixel above the edge", -1, GWS_LOSING},
        {"rope at the edge", 0, GWS_LOSING},
        {"rope one pixel below the edge", 1, GWS_PLAYING},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        NewGame();
        CBubbleField& field = Game().m_Field;
        // Stops the case if the field has no lowest bubble, as the rope is placed relative to it.
        ASSERT_GT(field.m_nLowestBubY, 0);
        // The height is kept so that the rope moves as a whole, with its top edge serving as the
        // rope line.
        LONG height = field.m_Rope.rc.bottom - field.m_Rope.rc.top;
        field.m_Rope.rc.top = field.m_nLowestBubY + c.ropeFromLowest;
        field.m_Rope.rc.bottom = field.m_Rope.rc.top + height;
        ASSERT_EQ(field.GetRopeLine(), field.m_nLowestBubY + c.ropeFromLowest);
        // One frame is enough, because the lose test runs in the tick.
        Frame();
        EXPECT_EQ(Game().GetState(), c.state);
        Game().SetGameOver();
    }
}
