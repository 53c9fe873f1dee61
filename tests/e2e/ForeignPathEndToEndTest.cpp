// The real fizzlo and fizzlo_qvga run from a build folder whose path is not UTF-8 (a Latin-1 name, as an
// older system or a copied disk leaves them), headless and in lock-step: the path reaches the system byte
// for byte, so the score entered after a lost game is kept in the build's table and score file and shown
// at the next start, and a game left by closing is saved where the build keeps it and continued at the
// next start. Nothing is written under a folder named with the replacement character instead.
#include "tests/e2e/BuildLayout.h"
#include "tests/e2e/ProgramRun.h"

#include "platform/system/SysText.h"
#include "screens/CHighScoreTable.h"
#include "screens/CScoreFile.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const SBuildRun kBuilds[] = {{"fizzlo", 480, 640}, {"fizzlo_qvga", 240, 320}};

// "José" with the é as the single Latin-1 byte 0xE9, which is no UTF-8.
const char kLatin1Name[] = "Jos\xE9";
// U+FFFD in UTF-8: what a lossy conversion makes of such a byte.
const char kReplacement[] = "\xEF\xBF\xBD";

// The entries of the signed score file in folder, "name score" each; none when it cannot be read.
std::vector<std::string> ScoreFileRows(const fs::path& folder, int32_t maxScores)
{
    std::vector<std::string> rows;
    CScoreFile file(maxScores, CHighScoreTable::GetScoreSalt().GetString());
    if (file.Load(SysUtf8ToUtf16((folder.string() + "/").c_str()).c_str()) != SCORE_FILE_OK)
        return rows;
    for (int32_t i = 0; i < file.m_Entries.GetSize(); ++i)
        rows.push_back(SysUtf16ToUtf8(file.m_Entries[i]->m_strName.GetString()) + " " +
                       std::to_string(file.m_Entries[i]->m_nScore));
    return rows;
}

// Runs the script to the frame limit, stderr kept in the run's folder; the exit status.
int PlayKeepingStderr(CProgramRun& run, const std::vector<std::string>& script, int frames)
{
    return CProgramRun::Wait(run.Start(script, frames));
}

// The paths under folder whose names hold the replacement character.
std::vector<std::string> NamedWithReplacement(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().find(kReplacement) != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

std::vector<std::string> Dump(int frame)
{
    return {std::to_string(frame) + " dump"};
}

std::vector<std::string> PastTheIntro(const SBuildRun& build)
{
    return Tap(5, SPlace{build.width / 2, build.height / 2, 0});
}

// The high-score screen, dumped at frame 85 of a start.
constexpr int kTableFrame = 85;
std::vector<std::string> ShowTheTable(const SBuildRun& build, const SBuildPlaces& places)
{
    std::vector<std::string> script;
    Append(script, PastTheIntro(build));
    Append(script, Tap(45, places.buttons.at("mainmenu_highscored_btn")));
    Append(script, Dump(kTableFrame));
    return script;
}
} // namespace

// Both builds from one build folder under "José" (Latin-1): the table shown before any game, a classic
// game lost and the score entered, the table shown at the next start, a new game left by closing, and a
// start after that offers it and continues it as it was.
TEST(ForeignPathEndToEnd, BuildFolderNamedInLatin1KeepsScoresAndSavedGames)
{
    CTestDir dir;
    const fs::path home = dir.Path() / kLatin1Name;
    const fs::path bin = home / "bin";
    const fs::path folders[] = {bin, bin / "qvga"};
    for (size_t i = 0; i < std::size(kBuilds); ++i)
    {
        const SBuildRun& build = kBuilds[i];
        SCOPED_TRACE(build.program);
        const SBuildLayout layout =
            ReadBuildLayout(build, {"mainmenu_newgame_btn", "mainmenu_highscored_btn", "hs_classic_back_btn",
                                    "newgame_diff_easy_btn", "newgame_startgame_btn", "addhscore_ok_btn",
                                    "continue_continue_btn", "mainwnd_menu_btn"});
        const auto& b = layout.places.buttons;
        const fs::path& own = folders[i];
        auto newRun = [&](const char* name) {
            CProgramRun run(build.program, home / "runs" / (std::string(build.program) + "-" + name));
            run.RunInBuildFolder(bin);
            return run;
        };
        auto quiet = [](const CProgramRun& run) {
            const std::string err = run.Stderr();
            EXPECT_EQ(err.find(kReplacement), std::string::npos) << err;
            EXPECT_EQ(err.find("could not"), std::string::npos) << err;
        };

        // The empty table, before any game of this build.
        CProgramRun before = newRun("before");
        EXPECT_EQ(0, PlayKeepingStderr(before, ShowTheTable(build, layout.places), kTableFrame + 5));
        ExpectScreen(before, kTableFrame, layout.places, "hs_classic_back_btn");
        quiet(before);

        // A classic game lost, the name entry's OK; the window closed on the main menu.
        CProgramRun lost = newRun("lost");
        std::vector<std::string> script;
        Append(script, PastTheIntro(build));
        const int entry = PlayToALoss(script, layout.places, layout.crossbow);
        Append(script, Dump(entry));
        Append(script, Tap(entry + 10, b.at("addhscore_ok_btn")));
        EXPECT_EQ(0, PlayKeepingStderr(lost, script, entry + 90));
        ExpectScreen(lost, entry, layout.places, "addhscore_ok_btn");
        quiet(lost);
        EXPECT_EQ(SavedValue(own / "hscores_classic.ino", "highscores", "total_scores"), "1");
        const int score = std::atoi(SavedValue(own / "hscores_classic.ino", "0", "player_score").c_str());
        EXPECT_GT(score, 0);
        const std::vector<std::string> rows = ScoreFileRows(own, layout.maxScores);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].substr(rows[0].rfind(' ') + 1), std::to_string(score));
        EXPECT_FALSE(fs::exists(own / "gamestate.ino")) << "a lost game is not saved";

        // The next start shows the score in the table; then a new game with a few shots, and the close
        // button.
        CProgramRun left = newRun("left");
        script = ShowTheTable(build, layout.places);
        Append(script, Tap(kTableFrame + 5, b.at("hs_classic_back_btn")));
        Append(script, Tap(135, b.at("mainmenu_newgame_btn")));
        Append(script, Tap(185, b.at("newgame_startgame_btn")));
        for (int shot = 0; shot < 3; ++shot)
            Append(script, Tap(250 + 25 * shot, layout.crossbow));
        Append(script, Dump(340));
        Append(script, Tap(345, b.at("close")));
        EXPECT_EQ(0, PlayKeepingStderr(left, script, 900));
        ExpectScreen(left, kTableFrame, layout.places, "hs_classic_back_btn");
        const char* frame = "frame-00085.png";
        EXPECT_NE(ReadTestFile(left.File(frame)), ReadTestFile(before.File(frame)))
            << "the table shows the score";
        ExpectScreen(left, 340, layout.places, "mainwnd_menu_btn");
        EXPECT_FALSE(fs::exists(left.File("frame-00900.png"))) << "the close button ended the run";
        quiet(left);
        // Saved at the byte-exact path, whole, as this build's game.
        ASSERT_TRUE(fs::exists(own / "gamestate.ino"));
        EXPECT_EQ(SavedValue(own / "gamestate.ino", "maingame", "gamemode"), layout.gameMode);
        EXPECT_EQ(SavedValue(own / "gamestate.ino", "finalize", "saved_ok"), "1");
        const std::string shots = SavedValue(own / "gamestate.ino", "maingame", "m_nShootCounter");
        EXPECT_NE(shots, "");

        // The start after that offers the game; continued, it is the game that was left.
        CProgramRun again = newRun("again");
        script.clear();
        Append(script, PastTheIntro(build));
        Append(script, Dump(40));
        Append(script, Tap(45, b.at("continue_continue_btn")));
        Append(script, Dump(110));
        Append(script, Tap(115, b.at("close")));
        EXPECT_EQ(0, PlayKeepingStderr(again, script, 900));
        ExpectScreen(again, 40, layout.places, "continue_continue_btn");
        ExpectScreen(again, 110, layout.places, "mainwnd_menu_btn");
        quiet(again);
        EXPECT_EQ(SavedValue(own / "gamestate.ino", "maingame", "m_nShootCounter"), shots);
        EXPECT_EQ(SavedValue(own / "gamestate.ino", "finalize", "saved_ok"), "1");
    }
    // The QVGA build kept its files in its own folder, and nothing went to a folder of another name.
    EXPECT_TRUE(fs::is_directory(bin / "qvga"));
    EXPECT_EQ(NamedWithReplacement(dir.Path()), std::vector<std::string>());
}
