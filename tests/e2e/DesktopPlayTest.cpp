// The real fizzlo and fizzlo_qvga played headless the way a desktop player plays them: a mouse button
// held while the screen changes under it clicks nothing new, and a run repeated with one seed and one
// input script draws the same frames, byte for byte.
#include "tests/e2e/ProgramRun.h"

#include "screens/CNewGameMenu.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
const SBuildRun kBuilds[] = {{"fizzlo", 480, 640}, {"fizzlo_qvga", 240, 320}};

std::string FrameName(int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frame);
    return name;
}

std::string Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string At(int frame, const char* event, const SPlace& place)
{
    return std::to_string(frame) + " " + event + " " + std::to_string(place.x) + " " +
           std::to_string(place.y);
}

// A press at down and its release at up, both on the place.
std::vector<std::string> Click(int down, int up, const SPlace& place)
{
    return {At(down, "down", place), At(up, "up", place)};
}

} // namespace

TEST(DesktopPlay, ReleaseOfAHeldButtonDoesNotClickTheButtonThatAppearsUnderIt)
{
    // Mode, then Level, then Back held on the high scores: no release may click the button that the
    // screen change brought under the pointer (Back over the main menu's Exit would end the run).
    CTestDir dir;
    CProgramRun run("fizzlo", dir.Path() / "fizzlo");
    std::vector<std::string> script = {"30 down 240 300", "32 up 240 300",    "60 down 240 323",
                                       "62 up 240 323",   "120 down 240 479", "140 up 240 479",
                                       "200 dump"};
    EXPECT_EQ(0, run.Play(script, 260));
    EXPECT_TRUE(std::filesystem::exists(run.File(FrameName(200))));
    EXPECT_TRUE(std::filesystem::exists(run.File(FrameName(260)))) << "the run went on to its close request";
}

TEST(DesktopPlay, SlowClickChangesWhatAQuickClickChanges)
{
    // Each case taps its way to a menu, then clicks one button, held from 1 to 40 frames (released at
    // the same frame). Every run must draw the same frame afterwards.
    struct
    {
        const char* name;
        std::vector<const char*> before; // tapped at 45, 85, ... to reach the menu
        const char* button;
    } cases[] = {
        {"mode", {"mainmenu_newgame_btn"}, "newgame_gamemode_puzzle_btn"},
        {"mode back", {"mainmenu_newgame_btn"}, "newgame_gamemode_classic_btn"},
        {"level", {"mainmenu_newgame_btn"}, "newgame_diff_medium_btn"},
        {"level hard", {"mainmenu_newgame_btn"}, "newgame_diff_hard_btn"},
        {"back from the high scores", {"mainmenu_highscored_btn"}, "hs_classic_back_btn"},
        {"back from the new game", {"mainmenu_newgame_btn"}, "newgame_back_btn"},
        {"options back", {"mainmenu_options_btn"}, "options_back_btn"},
        // The instructions' arrows scroll for as long as they are held, so a held down arrow goes
        // further than a tap; back at the top, both end at the same place.
        {"instructions up", {"mainmenu_instructions_btn", "instructions_down_btn"}, "instructions_up_btn"},
        {"instructions back", {"mainmenu_instructions_btn"}, "instructions_back_btn"},
    };
    std::vector<std::string> sections = kFlowButtons;
    for (const auto& c : cases)
    {
        sections.insert(sections.end(), c.before.begin(), c.before.end());
        sections.push_back(c.button);
    }
    for (const SBuildRun& build : kBuilds)
    {
        const SBuildPlaces places = ReadPlaces(build.program, build.width, build.height, sections);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(build.program) + ": " + c.name);
            CTestDir dir;
            // The taps in between too: a fault once lived only at taps of 5 to 10 frames.
            const int lengths[] = {1, 2, 4, 6, 8, 10, 16, 20, 40};
            std::vector<std::unique_ptr<CProgramRun>> runs;
            std::vector<pid_t> pids;
            int shown = 0;
            for (int held : lengths)
            {
                runs.push_back(
                    std::make_unique<CProgramRun>(build.program, dir.Path() / std::to_string(held)));
                std::vector<std::string> script;
                Append(script, Tap(5, SPlace{build.width / 2, build.height / 2, 0}));
                int frame = 45;
                for (const char* button : c.before)
                {
                    Append(script, Tap(frame, places.buttons.at(button)));
                    frame += 40;
                }
                const int release = frame + 45;
                Append(script, Click(release - held, release, places.buttons.at(c.button)));
                shown = release + 60;
                Append(script, {std::to_string(shown) + " dump"});
                pids.push_back(runs.back()->Start(script, release + 80));
            }
            std::string quick;
            for (size_t i = 0; i < runs.size(); ++i)
            {
                EXPECT_EQ(0, CProgramRun::Wait(pids[i])) << runs[i]->Stderr();
                std::string frame = Bytes(runs[i]->File(FrameName(shown)));
                if (i == 0)
                    quick = frame;
                ASSERT_FALSE(frame.empty()) << "held " << lengths[i];
                EXPECT_TRUE(frame == quick) << "held " << lengths[i] << " frames did something else";
            }
        }
    }
}

TEST(DesktopPlay, EveryTapLengthStepsLevelAndModeOnce)
{
    // The next choice is shown in place of the pressed one when its press animation ends: a release
    // after that moment must not click the new button too, however long the tap.
    const int lengths[] = {1, 2, 4, 5, 6, 8, 10, 12, 16, 24, 40};
    const struct
    {
        const char* button;
        std::set<int32_t> choices; // the buttons of the choice, one of them shown
        int32_t next;              // the one shown after one step
    } cases[] = {
        {"newgame_diff_easy_btn",
         {IDC_NEWGAME_EASY, IDC_NEWGAME_MEDIUM, IDC_NEWGAME_HARD},
         IDC_NEWGAME_MEDIUM},
        {"newgame_gamemode_classic_btn", {IDC_NEWGAME_CLASSIC, IDC_NEWGAME_PUZZLE}, IDC_NEWGAME_PUZZLE},
    };
    for (const SBuildRun& build : kBuilds)
    {
        std::vector<std::string> sections = kFlowButtons;
        for (const auto& c : cases)
            sections.push_back(c.button);
        const SBuildPlaces places = ReadPlaces(build.program, build.width, build.height, sections);
        for (const auto& c : cases)
        {
            CTestDir dir;
            std::vector<std::unique_ptr<CProgramRun>> runs;
            std::vector<pid_t> pids;
            for (int held : lengths)
            {
                runs.push_back(
                    std::make_unique<CProgramRun>(build.program, dir.Path() / std::to_string(held)));
                std::vector<std::string> script;
                Append(script, Tap(5, SPlace{build.width / 2, build.height / 2, 0}));
                Append(script, Tap(45, places.buttons.at("mainmenu_newgame_btn")));
                Append(script, Click(100, 100 + held, places.buttons.at(c.button)));
                // Closed well after the last animation: the menu then writes what it shows.
                pids.push_back(runs.back()->Start(script, 100 + held + 90));
            }
            for (size_t i = 0; i < runs.size(); ++i)
            {
                SCOPED_TRACE(std::string(build.program) + ": " + c.button + " held " +
                             std::to_string(lengths[i]) + " frames");
                EXPECT_EQ(0, CProgramRun::Wait(pids[i])) << runs[i]->Stderr();
                std::set<int32_t> shown;
                for (int32_t id : runs[i]->ShownButtons("newgame_menu"))
                    if (c.choices.count(id))
                        shown.insert(id);
                EXPECT_EQ(std::set<int32_t>{c.next}, shown);
            }
        }
    }
}

TEST(DesktopPlay, SameSeedAndScriptDrawTheSameFrames)
{
    for (const SBuildRun& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        const SBuildPlaces places = ReadPlaces(build.program, build.width, build.height);
        // A classic game with a shot every 12 frames, so that bubbles burst and splash while later
        // ammunition is chosen.
        std::vector<std::string> script;
        Append(script, Tap(5, SPlace{build.width / 2, build.height / 2, 0}));
        Append(script, Tap(45, places.buttons.at("mainmenu_newgame_btn")));
        Append(script, Tap(90, places.buttons.at("newgame_startgame_btn")));
        std::vector<int> dumps;
        for (int frame = 150; frame < 600; frame += 12)
        {
            Append(script, {std::to_string(frame) + (frame % 36 == 6 ? " key Left" : " key Return")});
            if (frame % 60 == 30)
            {
                Append(script, {std::to_string(frame + 5) + " dump"});
                dumps.push_back(frame + 5);
            }
        }
        CTestDir dir;
        std::vector<std::string> runs[2];
        for (int i = 0; i < 2; ++i)
        {
            CProgramRun run(build.program, dir.Path() / std::to_string(i));
            run.SetSeed(11);
            EXPECT_EQ(0, run.Play(script, 620));
            for (int frame : dumps)
                runs[i].push_back(Bytes(run.File(FrameName(frame))));
        }
        ASSERT_FALSE(dumps.empty());
        for (size_t k = 0; k < dumps.size(); ++k)
        {
            ASSERT_FALSE(runs[0][k].empty()) << dumps[k];
            EXPECT_TRUE(runs[0][k] == runs[1][k]) << "frame " << dumps[k] << " differs";
        }
    }
}
