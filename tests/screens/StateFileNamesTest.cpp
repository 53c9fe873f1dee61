// Every file the screens and the games write into the build's folder is one of the game's own names,
// the ones whose temporaries a start clears: a walk through every screen, a classic game, a won one, a
// lost one, a puzzle level and a game left through the in-game menu, in both builds. What is in the way
// of any of them (a folder, a pipe, a socket, a device, or a link to one) is put aside on the way.
#include "core/app/StateFiles.h"
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "screens/CNewGameMenu.h"
#include "tests/screens/ScreenFlow.h"
#include "tests/support/PlantedThings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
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

// The game played is lost with a score that enters its table, and the name entry's OK taken.
void LoseWithAHighScore(CScreenFlow& flow, int32_t score)
{
    EndGame(flow, GWS_LOSING, score);
    ASSERT_EQ(ST_ENTER_NAME, flow.State());
    Step(flow, CMD_ADDHS_OK, ST_MAIN_MENU);
}

// Through every screen from the intro (which leads to the continue menu when a game is offered), a
// classic game paused and lost with a high score, one lost without, one won, a puzzle game lost with a
// high score, and a puzzle level cleared whose next level is left with points gained.
void Walk(CScreenFlow& flow, bool offered)
{
    if (offered)
    {
        Step(flow, CMD_INTRO_DONE, ST_CONTINUE_MENU);
        Step(flow, CMD_CONTINUE_MENU, ST_MAIN_MENU);
    }
    else
        Step(flow, CMD_INTRO_DONE, ST_MAIN_MENU);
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
    LoseWithAHighScore(flow, 4321);
    // One lost without a high score, one won.
    NewGame(flow, true);
    EndGame(flow, GWS_LOSING, 0);
    ASSERT_EQ(ST_YOU_LOSE, flow.State());
    Step(flow, CMD_YOULOSE_MAINMENU, ST_MAIN_MENU);
    NewGame(flow, true);
    EndGame(flow, GWS_CLEARED, 0);
    ASSERT_EQ(ST_YOU_WIN, flow.State());
    Step(flow, CMD_YOUWIN_MAINMENU, ST_MAIN_MENU);
    // A puzzle game lost with a high score that is entered.
    NewGame(flow, false);
    LoseWithAHighScore(flow, 700);
    // A puzzle level cleared, the next one left through the in-game menu with points gained.
    NewGame(flow, false);
    EndGame(flow, GWS_CLEARED, 250);
    ASSERT_EQ(ST_PUZZLE_INFO, flow.State());
    ASSERT_TRUE(flow.RunUntil(ST_PLAYING, 2000));
    flow.Manager().m_pGameWnd->m_Gun.AddScore(300);
    Step(flow, CMD_GAME_MENU, ST_GAME_MENU);
    Step(flow, CMD_TEMPMENU_MAINMENU, ST_MAIN_MENU);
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
            Walk(flow, true);
        } // and everything open saves as the run ends

        std::vector<std::string> names = StateFileNames();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(TestFolderNames(folder.Path()), names);
    }
}

// Something in the way at every one of the game's own names, a folder, a pipe, a socket, a device or a
// link to one in turn, whether it is there at the start or put there once the game runs: each is put
// aside untouched and never opened, told, and every file is written all the same, in both builds; the
// next start offers the game left.
TEST(StateFiles, WhatIsInTheWayOfTheGamesOwnFilesIsPutAsideAndEveryFileWritten)
{
    const std::vector<SPlantedKind> kinds = PlantableKinds();
    const std::vector<std::string> names = StateFileNames();
    for (const SBuild& build : kBuilds)
    {
        for (bool atStart : {true, false})
        {
            SCOPED_TRACE(std::string(build.program) +
                         (atStart ? ", planted before the start" : ", planted once it runs"));
            CTestDir folder, elsewhere;
            std::vector<std::unique_ptr<CPlantedAtName>> planted;
            auto plantAll = [&] {
                for (size_t i = 0; i < names.size(); ++i)
                {
                    const std::filesystem::path path = folder.Path(names[i]);
                    std::filesystem::remove(path);
                    planted.push_back(std::make_unique<CPlantedAtName>(
                        kinds[i % kinds.size()], (i / kinds.size()) % 2 == 1, path, elsewhere.Path()));
                }
            };
            testing::internal::CaptureStderr();
            {
                CScreenFlow flow(build, [&](CScreenFlow&) {
                    g_strProgramDir = folder.WidePath("").c_str();
                    if (atStart)
                        plantAll();
                });
                if (!atStart)
                    plantAll();
                Walk(flow, false);
            } // and everything open saves as the run ends
            {
                // The next start offers the game left.
                CScreenFlow flow(build, [&](CScreenFlow&) { g_strProgramDir = folder.WidePath("").c_str(); });
                Step(flow, CMD_INTRO_DONE, ST_CONTINUE_MENU);
                Step(flow, CMD_CONTINUE_MENU, ST_MAIN_MENU);
            }
            const std::string err = testing::internal::GetCapturedStderr();

            std::vector<std::string> left;
            for (size_t i = 0; i < names.size(); ++i)
            {
                SCOPED_TRACE(names[i] + " held " + planted[i]->What());
                planted[i]->ExpectPutAside(folder.Path(names[i] + ".unreadable"), err);
                EXPECT_EQ(std::filesystem::symlink_status(folder.Path(names[i])).type(),
                          std::filesystem::file_type::regular);
                left.push_back(names[i]);
                left.push_back(names[i] + ".unreadable");
            }
            std::sort(left.begin(), left.end());
            EXPECT_EQ(TestFolderNames(folder.Path()), left);
            for (const char* never : {"could not", "cannot be put aside"})
                EXPECT_EQ(err.find(never), std::string::npos) << err;
        }
    }
}
