// Every file the screens and the games write into the build's folder is one of the game's own names,
// the ones whose temporaries a start clears: a walk through every screen, a classic game, a won one, a
// lost one, a puzzle level and a game left through the in-game menu, in both builds.
#include "core/app/StateFiles.h"
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "screens/CNewGameMenu.h"
#include "tests/screens/ScreenFlow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// A command as a screen sends it, then frames until a resting state.
void Step(CScreenFlow& flow, DWORD command, int32_t state)
{
    SCOPED_TRACE("command " + std::to_string(command));
    flow.Send(command);
    ASSERT_TRUE(flow.Settle());
    ASSERT_EQ(state, flow.State());
}

// From the main menu into a game of that kind.
void NewGame(CScreenFlow& flow, bool classic)
{
    Step(flow, CMD_MAINMENU_NEWGAME, ST_NEW_GAME_MENU);
    CNewGameMenu* pMenu = flow.Manager().m_pNewGameMenu;
    ASSERT_NE(nullptr, pMenu);
    pMenu->FindButton(IDC_NEWGAME_CLASSIC)->m_bWantVisible = classic;
    pMenu->FindButton(IDC_NEWGAME_PUZZLE)->m_bWantVisible = !classic;
    Step(flow, CMD_NEWGAME_START, ST_PLAYING);
}
} // namespace

TEST(StateFiles, EveryFileTheGameWritesIsOneOfItsOwnNames)
{
    for (const SBuild& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        CTestDir folder;
        {
            // A finished saved game, so that the start offers to continue.
            CScreenFlow flow(build, [&](CScreenFlow&) {
                g_strProgramDir = folder.WidePath("").c_str();
                CIniStore store;
                store.SetScramble(TRUE);
                int32_t file = store.NewFile(TRUE);
                store.AddSection(file, "maingame", 64);
                store.AddSection(file, "finalize", 64);
                ASSERT_EQ(1, store.Save(file, folder.WidePath("gamestate.ino").c_str()));
            });
            Step(flow, CMD_INTRO_DONE, ST_CONTINUE_MENU);
            Step(flow, CMD_CONTINUE_MENU, ST_MAIN_MENU);
            Step(flow, CMD_MAINMENU_OPTIONS, ST_OPTIONS_FROM_MENU);
            Step(flow, CMD_OPTIONS_BACK, ST_MAIN_MENU);
            Step(flow, CMD_MAINMENU_INSTRUCTIONS, ST_INSTRUCTIONS);
            Step(flow, CMD_INSTRUCTIONS_BACK, ST_MAIN_MENU);
            Step(flow, CMD_MAINMENU_HIGHSCORES, ST_HS_CLASSIC);
            ASSERT_TRUE(flow.RunUntil(ST_HS_PUZZLE, 2000));
            Step(flow, CMD_HS_PUZZLE_BACK, ST_MAIN_MENU);

            // A classic game, paused, lost with a high score that is entered.
            NewGame(flow, true);
            Step(flow, CMD_GAME_MENU, ST_GAME_MENU);
            Step(flow, CMD_TEMPMENU_BACK, ST_PLAYING);
            EndGame(flow, GWS_LOSING, 4321);
            ASSERT_EQ(ST_ENTER_NAME, flow.State());
            Step(flow, CMD_ADDHS_OK, ST_MAIN_MENU);
            // One lost without a high score, one won.
            NewGame(flow, true);
            EndGame(flow, GWS_LOSING, 0);
            ASSERT_EQ(ST_YOU_LOSE, flow.State());
            Step(flow, CMD_YOULOSE_MAINMENU, ST_MAIN_MENU);
            NewGame(flow, true);
            EndGame(flow, GWS_CLEARED, 0);
            ASSERT_EQ(ST_YOU_WIN, flow.State());
            Step(flow, CMD_YOUWIN_MAINMENU, ST_MAIN_MENU);
            // A puzzle level cleared, the next one left through the in-game menu with points gained.
            NewGame(flow, false);
            EndGame(flow, GWS_CLEARED, 250);
            ASSERT_EQ(ST_PUZZLE_INFO, flow.State());
            ASSERT_TRUE(flow.RunUntil(ST_PLAYING, 2000));
            flow.Manager().m_pGameWnd->m_Gun.AddScore(300);
            Step(flow, CMD_GAME_MENU, ST_GAME_MENU);
            Step(flow, CMD_TEMPMENU_MAINMENU, ST_MAIN_MENU);
        } // and everything open saves as the run ends

        std::vector<std::string> names = StateFileNames();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(TestFolderNames(folder.Path()), names);
    }
}
