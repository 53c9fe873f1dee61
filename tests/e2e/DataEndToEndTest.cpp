// The player's files under the real fizzlo_qvga, headless and in lock-step: a game killed right after
// the name entry keeps its score, a full disk is told on stderr and leaves no half or older saved game,
// and a registry folder that is full names the window record that could not be written.
#include "tests/e2e/ProgramRun.h"

#include "core/app/WinMain.h"
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "platform/system/SysText.h"
#include "tests/support/CDefaultContent.h"
#include "tests/support/CTestTmpfs.h"
#include "tests/support/CWindowTreeReset.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
const SBuildRun kBuild = {"fizzlo_qvga", 240, 320};

// The crossbow's pivot: a tap there shoots straight on.
SPlace Crossbow()
{
    CWindowTreeReset reset;
    CDefaultContent content(kBuild.program);
    EXPECT_EQ(S_OK, content.Status());
    const CIniSection* wnd = g_GuiSettings.FindSection("main_wnd");
    return wnd != nullptr ? SPlace{wnd->GetInt("gunCenterX", 0), wnd->GetInt("gunCenterY", 0), 0} : SPlace{};
}

// The entries of a table file the game wrote: "name score" each.
std::vector<std::string> TableRows(const std::filesystem::path& path)
{
    std::vector<std::string> rows;
    CIniStore store;
    store.SetScramble(TRUE);
    if (store.Load(SysUtf8ToUtf16(path.string().c_str()).c_str()) < 0)
        return rows;
    const CIniSection* head = store.FindSection("highscores");
    for (int32_t i = 0; head != nullptr && i < head->GetInt("total_scores", 0); ++i)
    {
        const CIniSection* entry = store.FindSection(std::to_string(i).c_str());
        if (entry != nullptr)
            rows.push_back(std::string(entry->FindValue("player_name")) + " " +
                           entry->FindValue("player_score"));
    }
    return rows;
}

std::vector<std::string> TemporaryFiles(const std::filesystem::path& folder)
{
    std::vector<std::string> found;
    for (const std::string& name : TestFolderNames(folder))
        if (name.ends_with(".tmp"))
            found.push_back(name);
    return found;
}

// A tap that ends the intro.
std::vector<std::string> PastTheIntro()
{
    return Tap(5, SPlace{kBuild.width / 2, kBuild.height / 2, 0});
}
} // namespace

// The score the player has just entered is in the table file at once: a kill right after the name entry
// does not lose it.
TEST(DataEndToEnd, ScoreEnteredIsKeptWhenTheGameIsKilledAfterwards)
{
    const SBuildPlaces places = ReadPlaces(
        kBuild.program, kBuild.width, kBuild.height,
        {"mainmenu_newgame_btn", "newgame_diff_easy_btn", "newgame_startgame_btn", "addhscore_ok_btn"});
    const SPlace crossbow = Crossbow();
    const auto& b = places.buttons;
    CTestDir dir;
    CProgramRun run(kBuild.program, dir.Path() / "run");
    run.RunAlone(); // no keeper to outlive the kill

    // A new game on the hard level, shots straight on until the bubbles reach the rope, OK on the name
    // entry; the main menu is dumped, and the run goes on until it is killed.
    std::vector<std::string> script;
    Append(script, PastTheIntro());
    const int entry = PlayToALoss(script, places, crossbow);
    Append(script, Tap(entry + 10, b.at("addhscore_ok_btn")));
    const int menu = entry + 90;
    Append(script, {std::to_string(menu) + " dump"});
    pid_t pid = run.Start(script, 1000000);
    ASSERT_GT(pid, 0);
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", menu);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (!std::filesystem::exists(run.File(name)) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid, SIGKILL);
    EXPECT_EQ(CProgramRun::Wait(pid), 128 + SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(run.File(name))) << "the run did not reach the main menu";

    std::vector<std::string> rows = TableRows(run.File("hscores_classic.ino"));
    ASSERT_EQ(rows.size(), 1u) << run.Stderr();
    EXPECT_GT(std::atoi(rows[0].substr(rows[0].rfind(' ') + 1).c_str()), 0) << rows[0];
    EXPECT_TRUE(TemporaryFiles(run.File("")).empty());
}

// On a full disk the game runs on, says on stderr which file it could not save and why, leaves no
// temporary file, and the saved game it could not replace is gone, so the next start offers no older
// one.
TEST(DataEndToEnd, FullDiskIsToldAndLeavesNoOlderSavedGame)
{
    const SBuildPlaces places = ReadPlaces(kBuild.program, kBuild.width, kBuild.height);
    const auto& b = places.buttons;
    CTestDir dir;
    CProgramRun run(kBuild.program, dir.Path() / "run");
    CTestTmpfs disk(dir.Path() / "state", 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error();
    run.SetStateFolder(disk.Path());
    auto leave = [&](std::vector<std::string>& script, int frame) {
        Append(script, Tap(frame, b.at("mainwnd_menu_btn")));
        Append(script, Tap(frame + 50, b.at("tempmenu_mainmenu_btn")));
        Append(script, Tap(frame + 95, places.confirmOk));
        Append(script, Tap(frame + 150, b.at("close")));
    };
    // A new game left through the in-game menu is saved.
    std::vector<std::string> first;
    Append(first, PastTheIntro());
    Append(first, Tap(45, b.at("mainmenu_newgame_btn")));
    Append(first, Tap(95, b.at("newgame_startgame_btn")));
    leave(first, 160);
    EXPECT_EQ(0, run.Play(first, 700));
    const std::filesystem::path saved = disk.Path() / "gamestate.ino";
    ASSERT_TRUE(std::filesystem::exists(saved));

    // The disk fills up; the game is continued and left again.
    ASSERT_TRUE(disk.Fill());
    std::vector<std::string> again;
    Append(again, PastTheIntro());
    Append(again, Tap(45, b.at("continue_continue_btn")));
    leave(again, 115);
    pid_t pid = run.Start(again, 700);
    EXPECT_EQ(0, CProgramRun::Wait(pid));
    const std::string err = run.Stderr();
    EXPECT_NE(err.find("could not save " + saved.string() + ": No space left on device\n"), std::string::npos)
        << err;
    EXPECT_FALSE(std::filesystem::exists(saved));
    EXPECT_EQ(TemporaryFiles(disk.Path()), std::vector<std::string>{});
    // Every line it said names a file of the state folder.
    for (size_t at = 0; at < err.size();)
    {
        size_t next = err.find('\n', at);
        std::string line = err.substr(at, next - at);
        if (line.starts_with("could not save "))
        {
            EXPECT_EQ(line.find(disk.Path().string() + "/"), 15u) << line;
        }
        at = next == std::string::npos ? err.size() : next + 1;
    }
}

// A registry folder that is full stops the start with a message naming the window record and why.
TEST(DataEndToEnd, FullRegistryFolderNamesTheWindowRecord)
{
    CTestDir dir;
    CProgramRun run(kBuild.program, dir.Path() / "run");
    CTestTmpfs disk(dir.Path() / "registry", 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error();
    run.MoveRegistry(disk.Path());
    ASSERT_TRUE(disk.Fill());
    pid_t pid = run.Start(PastTheIntro(), 100);
    EXPECT_EQ(EXIT_START_FAILED, CProgramRun::Wait(pid));
    const std::string err = run.Stderr();
    EXPECT_NE(err.find("Could not create main window (cannot write the window record " + run.Registry() +
                       ".windows/w-"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(": No space left on device)."), std::string::npos) << err;
}
