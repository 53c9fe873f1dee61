// The two builds run from one build folder, as the real build folder has them, headless and in
// lock-step: each keeps its own saved game, tables, score file and menu states, so that a game left in
// one build is continued by that build whatever the other did meanwhile, and a score entered in one
// build shows in its own tables only.
#include "tests/e2e/BuildLayout.h"
#include "tests/e2e/ProgramRun.h"

#include "core/app/BuildFolders.h"
#include "platform/system/SysText.h"
#include "screens/CHighScoreTable.h"
#include "screens/CScoreFile.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const SBuildRun kBuilds[] = {{"fizzlo", 480, 640}, {"fizzlo_qvga", 240, 320}};

SBuildLayout ReadLayout(const SBuildRun& build)
{
    return ReadBuildLayout(build, {"mainmenu_newgame_btn", "newgame_diff_easy_btn", "newgame_startgame_btn",
                                   "addhscore_ok_btn", "continue_continue_btn"});
}

// The entries of the signed score file in folder.
int32_t ScoreFileEntries(const fs::path& folder, int32_t maxScores)
{
    CScoreFile file(maxScores, CHighScoreTable::GetScoreSalt().GetString());
    std::u16string path = SysUtf8ToUtf16(folder.string().c_str());
    return file.Load(path.c_str()) == SCORE_FILE_OK ? file.m_Entries.GetSize() : -1;
}
} // namespace

// The builds' layouts each name a gamemode that has a folder of its own, so that a saved game found in
// the shared folder goes to the build that can continue it.
TEST(BuildsApartEndToEnd, EachBuildsGameModeHasAFolderOfItsOwn)
{
    std::set<std::u16string> folders;
    for (const SBuildRun& build : kBuilds)
    {
        const std::string mode = ReadLayout(build).gameMode;
        bool known = false;
        for (const SBuildFolder& entry : g_BuildFolders)
            known = known || mode == entry.pszGameMode;
        EXPECT_TRUE(known) << build.program << ": " << mode;
        folders.insert(BuildFolderOf(mode.c_str()));
    }
    EXPECT_EQ(folders.size(), std::size(kBuilds));
}

// A VGA game with a score entered and a new game left by closing the window, then the same in QVGA, from
// one build folder: both saved games are there afterwards, each table holds its own build's score only,
// and the next start of each build offers its own game to continue.
TEST(BuildsApartEndToEnd, GamesAndScoresOfBothBuildsInOneFolderStayApart)
{
    CTestDir dir;
    const fs::path bin = dir.Path() / "bin";
    const fs::path folders[] = {bin, bin / "qvga"};
    std::vector<SBuildLayout> layouts;
    for (const SBuildRun& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        const SBuildLayout layout = ReadLayout(build);
        layouts.push_back(layout);
        CProgramRun run(build.program, dir.Path() / build.program);
        run.RunInBuildFolder(bin);

        // A classic game lost, the name entry's OK; then a new game, left running when the window closes.
        std::vector<std::string> script;
        const int frames = AppendLossThenGameLeft(script, build, layout);
        EXPECT_EQ(0, run.Play(script, frames));
    }

    for (size_t i = 0; i < std::size(kBuilds); ++i)
    {
        SCOPED_TRACE(kBuilds[i].program);
        const fs::path& own = folders[i];
        EXPECT_EQ(SavedValue(own / "gamestate.ino", "maingame", "gamemode"), layouts[i].gameMode);
        EXPECT_EQ(SavedValue(own / "gamestate.ino", "finalize", "saved_ok"), "1");
        EXPECT_EQ(SavedValue(own / "hscores_classic.ino", "highscores", "total_scores"), "1");
        EXPECT_EQ(ScoreFileEntries(own, layouts[i].maxScores), 1);
        EXPECT_TRUE(fs::exists(own / "newgame_menu.ino"));
    }
    // The lock and the registry stay shared, beside the programs.
    EXPECT_FALSE(fs::exists(bin / "qvga/fizzlo-registry.txt"));

    // Each build offers its own game again.
    for (size_t i = 0; i < std::size(kBuilds); ++i)
    {
        const SBuildRun& build = kBuilds[i];
        SCOPED_TRACE(build.program);
        ExpectGameOffered(build, layouts[i], bin, dir.Path() / (std::string(build.program) + "-again"));
        EXPECT_EQ(SavedValue(folders[i] / "gamestate.ino", "maingame", "gamemode"), layouts[i].gameMode);
    }
}
