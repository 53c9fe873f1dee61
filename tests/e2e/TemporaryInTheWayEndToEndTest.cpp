// The real fizzlo and fizzlo_qvga, headless and in lock-step, with folders planted at the temporaries'
// names of the saved game, a menu state, a table and the registry: each is put aside untouched and told,
// and a game continued and left by closing is saved and offered again at the next start.
#include "tests/e2e/BuildLayout.h"
#include "tests/e2e/ProgramRun.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(TemporaryInTheWayEndToEnd, FoldersAtTheTemporariesArePutAsideAndTheGameIsKept)
{
    for (const SBuildRun& build : {SBuildRun{"fizzlo", 480, 640}, SBuildRun{"fizzlo_qvga", 240, 320}})
    {
        SCOPED_TRACE(build.program);
        const SBuildLayout layout = ReadBuildLayout(
            build, {"mainmenu_newgame_btn", "newgame_startgame_btn", "continue_continue_btn"});
        const auto& b = layout.places.buttons;
        CTestDir dir;
        CProgramRun run(build.program, dir.Path() / "run");
        run.RunAlone();

        // A new game, a few shots, and the close button: the game is saved.
        std::vector<std::string> script;
        AppendGameLeftByClosing(script, build, layout);
        EXPECT_EQ(0, CProgramRun::Wait(run.Start(script, 600)));
        ASSERT_EQ(SavedValue(run.File("gamestate.ino"), "finalize", "saved_ok"), "1");

        const std::vector<fs::path> planted = {run.File("gamestate.ino.tmp"), run.File("closewnd.ino.tmp"),
                                               run.File("hscores_classic.ino.tmp"), run.Registry() + ".tmp"};
        for (const fs::path& path : planted)
        {
            fs::create_directories(path);
            WriteTestFile(path / "inside.txt", "the player's own, inside " + path.filename().string());
        }

        // The game continued, a shot, and the close button: saved again.
        script.clear();
        Append(script, Tap(5, SPlace{build.width / 2, build.height / 2, 0}));
        Append(script, Tap(45, b.at("continue_continue_btn")));
        Append(script, Tap(120, layout.crossbow));
        Append(script, Tap(170, b.at("close")));
        EXPECT_EQ(0, CProgramRun::Wait(run.Start(script, 600)));
        EXPECT_FALSE(fs::exists(run.File("frame-00600.png"))) << "the close button ended the run";
        const std::string err = run.Stderr();
        EXPECT_EQ(err.find("could not"), std::string::npos) << err;
        for (const fs::path& path : planted)
        {
            const std::string aside = path.string() + ".unreadable";
            EXPECT_NE(
                err.find(path.string() + " is in the way (it is a folder); it is kept as " + aside + "\n"),
                std::string::npos)
                << err;
            EXPECT_EQ(TestFolderNames(aside), std::vector<std::string>{"inside.txt"});
            EXPECT_EQ(ReadTestText(fs::path(aside) / "inside.txt"),
                      "the player's own, inside " + path.filename().string());
        }
        EXPECT_EQ(SavedValue(run.File("gamestate.ino"), "finalize", "saved_ok"), "1");

        // The next start offers the game to continue.
        script.clear();
        Append(script, Tap(5, SPlace{build.width / 2, build.height / 2, 0}));
        Append(script, {"40 dump"});
        EXPECT_EQ(0, run.Play(script, 60));
        ExpectScreen(run, 40, layout.places, "continue_continue_btn");
    }
}
