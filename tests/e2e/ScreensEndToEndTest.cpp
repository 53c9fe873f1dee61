// The real fizzlo and fizzlo_qvga, headless on their default content, driven by an input script the way
// a player would tap: intro, main menu, a new classic game with a few shots, the in-game menu, back to
// the main menu after the confirmation, exit; then a second start that continues the saved game.
#include "tests/e2e/ProgramRun.h"

#include "core/graphics/CSprite.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

TEST(ScreensEndToEnd, PlayLeaveThroughTheMenuAndContinueNextTime)
{
    for (const SBuildRun& build : {SBuildRun{"fizzlo", 480, 640}, SBuildRun{"fizzlo_qvga", 240, 320}})
    {
        SCOPED_TRACE(build.program);
        const SBuildPlaces places = ReadPlaces(build.program, build.width, build.height);
        ASSERT_EQ(1u, places.buttons.count("mainwnd_menu_btn"));
        CTestDir dir;
        CProgramRun run(build.program, dir.Path() / build.program);
        const auto& b = places.buttons;

        // Intro, main menu, new game, start; three shots; the in-game menu; main menu, confirmed; exit.
        std::vector<std::string> script;
        Append(script, Tap(5, SPlace{build.width / 2, build.height / 2, 0}));
        Append(script, Tap(45, b.at("mainmenu_newgame_btn")));
        Append(script, Tap(90, b.at("newgame_startgame_btn")));
        Append(script, {"150 dump", "160 key Return", "190 key Return", "220 key Return"});
        Append(script, Tap(260, b.at("mainwnd_menu_btn")));
        Append(script, {"310 dump"});
        Append(script, Tap(315, b.at("tempmenu_mainmenu_btn")));
        Append(script, Tap(360, places.confirmOk));
        Append(script, {"410 dump"});
        Append(script, Tap(415, b.at("mainmenu_back_btn")));
        EXPECT_EQ(0, run.Play(script, 900));
        ExpectScreen(run, 150, places, "mainwnd_menu_btn");
        ExpectScreen(run, 310, places, "tempmenu_mainmenu_btn");
        ExpectScreen(run, 410, places, "mainmenu_newgame_btn");
        EXPECT_FALSE(std::filesystem::exists(run.File("frame-00900.png"))) << "the exit ended the run";
        std::vector<std::string> saved = run.SavedSections();
        ASSERT_FALSE(saved.empty()) << "the game left through the menu is saved";
        EXPECT_EQ("finalize", saved.back());
        for (const char* menu : {"newgame_menu.ino", "temp_menu.ino", "main_menu.ino", "closewnd.ino",
                                 "hscores_classic.ino", "hscores_puzzle.ino"})
            EXPECT_TRUE(std::filesystem::exists(run.File(menu))) << menu;

        // The next start offers the saved game; continue it, then the close button ends the run.
        for (const char* frame : {"frame-00150.png", "frame-00310.png", "frame-00410.png"})
            std::filesystem::remove(run.File(frame));
        std::filesystem::remove(run.File("newgame_menu.ino"));
        script.clear();
        Append(script, Tap(5, SPlace{build.width / 2, build.height / 2, 0}));
        Append(script, {"40 dump"});
        Append(script, Tap(45, b.at("continue_continue_btn")));
        Append(script, {"110 dump"});
        Append(script, Tap(115, b.at("close")));
        EXPECT_EQ(0, run.Play(script, 900));
        ExpectScreen(run, 40, places, "continue_continue_btn");
        ExpectScreen(run, 110, places, "mainwnd_menu_btn");
        EXPECT_FALSE(std::filesystem::exists(run.File("newgame_menu.ino"))) << "no new game this time";
        EXPECT_TRUE(std::filesystem::exists(run.File("continue_menu.ino")));
        saved = run.SavedSections();
        ASSERT_FALSE(saved.empty()) << "the continued game is saved again at the end";
        EXPECT_EQ("finalize", saved.back());
    }
}

// With no more free memory than the start asks for, nothing is decoded ahead: every screen loads its own
// pictures and shows the very frames it shows with plenty of memory.
TEST(ScreensEndToEnd, ScreensAreTheSameWithTheLeastFreeMemory)
{
    const std::vector<std::string> sections = {"mainmenu_newgame_btn",    "mainmenu_options_btn",
                                               "mainmenu_highscored_btn", "mainmenu_instructions_btn",
                                               "options_back_btn",        "instructions_back_btn",
                                               "hs_classic_back_btn",     "newgame_startgame_btn",
                                               "mainwnd_menu_btn",        "tempmenu_mainmenu_btn"};
    struct SBuildFloor
    {
        SBuildRun build;
        DWORD floor;
    };
    for (const SBuildFloor& item :
         {SBuildFloor{{"fizzlo", 480, 640}, 8000000}, SBuildFloor{{"fizzlo_qvga", 240, 320}, 4000000}})
    {
        const SBuildRun& build = item.build;
        SCOPED_TRACE(build.program);
        const SBuildPlaces places = ReadPlaces(build.program, build.width, build.height, sections);
        const auto& b = places.buttons;
        // Each screen in turn, dumped with the button checked on it.
        const std::vector<std::pair<int, const char*>> dumps = {
            {40, "mainmenu_newgame_btn"},  {80, "options_back_btn"},       {160, "instructions_back_btn"},
            {240, "hs_classic_back_btn"},  {320, "newgame_startgame_btn"}, {380, "mainwnd_menu_btn"},
            {500, "tempmenu_mainmenu_btn"}};
        std::vector<std::string> script;
        Append(script, Tap(5, SPlace{build.width / 2, build.height / 2, 0}));
        Append(script, Tap(45, b.at("mainmenu_options_btn")));
        Append(script, Tap(85, b.at("options_back_btn")));
        Append(script, Tap(125, b.at("mainmenu_instructions_btn")));
        Append(script, Tap(165, b.at("instructions_back_btn")));
        Append(script, Tap(205, b.at("mainmenu_highscored_btn")));
        Append(script, Tap(245, b.at("hs_classic_back_btn")));
        Append(script, Tap(285, b.at("mainmenu_newgame_btn")));
        Append(script, Tap(325, b.at("newgame_startgame_btn")));
        Append(script, {"390 key Return", "420 key Return"});
        Append(script, Tap(460, b.at("mainwnd_menu_btn")));
        for (const auto& [frame, button] : dumps)
            script.push_back(std::to_string(frame) + " dump");

        CTestDir dir;
        CProgramRun plenty(build.program, dir.Path() / "plenty");
        CProgramRun least(build.program, dir.Path() / "least");
        least.SetFreeMemory(item.floor);
        EXPECT_EQ(0, plenty.Play(script, 520));
        EXPECT_EQ(0, least.Play(script, 520));
        for (const auto& [frame, button] : dumps)
        {
            ExpectScreen(least, frame, places, button);
            char name[32];
            std::snprintf(name, sizeof name, "frame-%05d.png", frame);
            EXPECT_EQ(ReadTestFile(least.File(name)), ReadTestFile(plenty.File(name))) << name;
        }
    }
}
