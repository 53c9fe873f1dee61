// The real fizzlo and fizzlo_qvga from one build folder (fizzlo's files beside it, fizzlo_qvga's in
// qvga/), headless and in lock-step, with something other than a file at the name of every file a game
// wrote: a folder, a pipe, a socket, a device, or a link to one, in turn. Each is told and put aside
// untouched, never opened (the link as a link), every file is written anew, and the game left is offered
// at the next start; the table of the other kind of game, which gets no new score, is told and left.
#include "tests/e2e/BuildLayout.h"
#include "tests/e2e/ProgramRun.h"

#include "core/app/StateFiles.h"
#include "tests/support/PlantedThings.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(OwnFilesInTheWayEndToEnd, WhatIsInTheWayIsPutAsideAndEveryFileWrittenInBothBuilds)
{
    const SBuildRun builds[] = {{"fizzlo", 480, 640}, {"fizzlo_qvga", 240, 320}};
    const std::vector<SPlantedKind> kinds = PlantableKinds();
    CTestDir dir;
    const fs::path bin = dir.Path() / "bin";
    const fs::path folders[] = {bin, bin / "qvga"};
    for (size_t b = 0; b < std::size(builds); ++b)
    {
        const SBuildRun& build = builds[b];
        SCOPED_TRACE(build.program);
        const SBuildLayout layout =
            ReadBuildLayout(build, {"mainmenu_newgame_btn", "newgame_diff_easy_btn", "newgame_startgame_btn",
                                    "addhscore_ok_btn", "continue_continue_btn"});
        // A classic game lost, the name entry's OK; then a new game, left running when the window closes.
        std::vector<std::string> script;
        const int frames = AppendLossThenGameLeft(script, build, layout);

        CProgramRun first(build.program, dir.Path() / (std::string(build.program) + "-first"));
        first.RunInBuildFolder(bin);
        ASSERT_EQ(0, first.Play(script, frames));

        // Something in the way of every file the game wrote.
        std::vector<std::string> written;
        for (const std::string& name : StateFileNames())
        {
            if (fs::exists(folders[b] / name))
                written.push_back(name);
        }
        // Each kind in turn, itself and as a link, the other way round in the other build.
        ASSERT_GE(written.size(), kinds.size());
        std::vector<std::unique_ptr<CPlantedAtName>> planted;
        for (size_t i = 0; i < written.size(); ++i)
        {
            const fs::path path = folders[b] / written[i];
            fs::remove(path);
            planted.push_back(std::make_unique<CPlantedAtName>(
                kinds[i % kinds.size()], (i / kinds.size() + b) % 2 == 1, path, dir.Path() / "outside"));
        }

        CProgramRun second(build.program, dir.Path() / (std::string(build.program) + "-second"));
        second.RunInBuildFolder(bin);
        EXPECT_EQ(0, CProgramRun::Wait(second.Start(script, frames)));
        const std::string err = second.Stderr();
        EXPECT_EQ(err.find("could not"), std::string::npos) << err;
        for (size_t i = 0; i < written.size(); ++i)
        {
            SCOPED_TRACE(written[i] + " held " + planted[i]->What());
            const fs::path path = folders[b] / written[i];
            if (written[i] == "hscores_puzzle.ino")
            {
                // A table that cannot be read is told and left as it is until a new score replaces it.
                EXPECT_NE(err.find("high-score table " + path.string() + " cannot be read: " +
                                   planted[i]->Kind().notRegular + "; it is left as it is\n"),
                          std::string::npos)
                    << err;
                planted[i]->ExpectLeft();
                continue;
            }
            planted[i]->ExpectPutAside(path.string() + ".unreadable", err);
            EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular);
        }
        EXPECT_EQ(SavedValue(folders[b] / "gamestate.ino", "finalize", "saved_ok"), "1");
        EXPECT_EQ(SavedValue(folders[b] / "hscores_classic.ino", "highscores", "total_scores"), "1");

        // The next start offers the game left.
        ExpectGameOffered(build, layout, bin, dir.Path() / (std::string(build.program) + "-third"));
    }
}
