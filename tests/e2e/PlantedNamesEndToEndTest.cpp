// The real fizzlo and fizzlo_qvga, headless and in lock-step, on a registry and a folder of their own in
// which someone else has planted names: second names (hard links) of files elsewhere at the locks the
// programs make beside the registry and at a window record, and the player's files as links to files
// elsewhere whose neighbours carry the temporary's name. Nothing elsewhere changes but the files the
// links name, which the saves still write.
#include "tests/e2e/BuildLayout.h"
#include "tests/e2e/ProgramRun.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const SBuildRun kBuilds[] = {{"fizzlo", 480, 640}, {"fizzlo_qvga", 240, 320}};

// Each entry under folder: its name, kind, number of names and bytes (a link's target), so that any
// change shows.
std::string Stamp(const fs::path& folder)
{
    std::string out;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        struct stat st;
        if (::lstat(entry.path().c_str(), &st) != 0)
            continue;
        out += fs::relative(entry.path(), folder).string() + " " + std::to_string(st.st_mode) + " " +
               std::to_string(st.st_nlink);
        if (S_ISREG(st.st_mode))
            out += " " + ReadTestText(entry.path());
        else if (S_ISLNK(st.st_mode))
            out += " -> " + fs::read_symlink(entry.path()).string();
        out += "\n";
    }
    return out;
}

// The files under folder that are no regular file with one name.
std::vector<std::string> NotOwnFiles(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        struct stat st;
        if (::lstat(entry.path().c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
            (!S_ISREG(st.st_mode) || st.st_nlink != 1))
            found.push_back(entry.path().string());
    }
    return found;
}
} // namespace

// The locks made beside the registry (the instance lock, the registry's lock, the window folder's lock)
// and a window record of a process that is gone, each a second name of a file elsewhere: two starts of
// each build run, and write nothing elsewhere; each lock is the program's own again, with one name.
TEST(PlantedNamesEndToEnd, HardLinksAtTheLocksLeaveTheFilesElsewhereAlone)
{
    for (const SBuildRun& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        CTestDir dir;
        const fs::path outside = dir.Path() / "outside";
        fs::create_directories(outside);
        CProgramRun run(build.program, dir.Path() / "run");
        run.RunAlone();
        ASSERT_EQ(0, run.Play({}, 30));
        const fs::path windows = run.Registry() + ".windows";
        std::vector<fs::path> planted;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path() / "run"))
            if (entry.path().extension() == ".lock")
                planted.push_back(entry.path());
        planted.push_back(windows / ".lock");
        ASSERT_EQ(planted.size(), 3u) << "the instance lock, the registry's lock and the window folder's";
        planted.push_back(windows / "w-4294967295-1");
        for (size_t i = 0; i < planted.size(); ++i)
        {
            const fs::path letter = outside / ("letter" + std::to_string(i));
            WriteTestFile(letter, "the player's letter " + std::to_string(i) + "\n");
            fs::remove(planted[i]);
            fs::create_hard_link(letter, planted[i]);
        }
        const std::string before = Stamp(outside);
        ASSERT_NE(before.find(" 2 the player's letter"), std::string::npos);

        for (int start = 1; start <= 2; ++start)
        {
            SCOPED_TRACE(start);
            EXPECT_EQ(0, run.Play({}, 30));
            const std::string after = Stamp(outside);
            EXPECT_EQ(after.find(" 2 the player's letter"), std::string::npos) << after;
            for (size_t i = 0; i < planted.size(); ++i)
                EXPECT_EQ(ReadTestText(outside / ("letter" + std::to_string(i))),
                          "the player's letter " + std::to_string(i) + "\n");
            EXPECT_EQ(TestFolderNames(outside),
                      (std::vector<std::string>{"letter0", "letter1", "letter2", "letter3"}));
            EXPECT_EQ(NotOwnFiles(dir.Path() / "run"), std::vector<std::string>{});
            for (size_t i = 0; i < 3; ++i)
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(planted[i]))) << planted[i];
        }
    }
}

// The registry, the saved game, a menu state and a table as links to files elsewhere, each of which has
// a neighbour of the player's own named like the temporary ("NAME.tmp"): a start, a game left by
// closing and the saves at the end write the files the links name, and the neighbours stay as they
// were; nothing else is left elsewhere, and the links stay links.
TEST(PlantedNamesEndToEnd, SavesThroughLinksLeaveTheNeighboursOfTheirTargets)
{
    for (const SBuildRun& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        const SBuildLayout layout = ReadBuildLayout(build, {"mainmenu_newgame_btn", "newgame_startgame_btn"});
        CTestDir dir;
        const fs::path saves = dir.Path() / "saves";
        fs::create_directories(saves);
        CProgramRun run(build.program, dir.Path() / "run");
        run.RunAlone();
        fs::rename(run.Registry(), saves / "registry");
        fs::create_symlink(saves / "registry", run.Registry());
        const std::vector<std::string> linked = {"gamestate.ino", "closewnd.ino", "hscores_classic.ino"};
        const std::vector<std::string> targets = {"registry", "my-gamestate.ino", "my-closewnd.ino",
                                                  "my-hscores_classic.ino"};
        for (const std::string& name : linked)
            fs::create_symlink(saves / ("my-" + name), run.File(name));
        for (const std::string& name : targets)
            WriteTestFile(saves / (name + ".tmp"), "the player's own " + name + "\n");
        const std::string registryBefore = ReadTestText(saves / "registry");

        // Into a new game, a few shots, and the close button.
        std::vector<std::string> script;
        AppendGameLeftByClosing(script, build, layout);
        EXPECT_EQ(0, CProgramRun::Wait(run.Start(script, 600)));
        EXPECT_FALSE(fs::exists(run.File("frame-00600.png"))) << "the close button ended the run";
        const std::string err = run.Stderr();
        EXPECT_EQ(err.find("could not"), std::string::npos) << err;

        EXPECT_EQ(SavedValue(saves / "my-gamestate.ino", "maingame", "gamemode"), layout.gameMode);
        EXPECT_EQ(SavedValue(saves / "my-gamestate.ino", "finalize", "saved_ok"), "1");
        EXPECT_NE(ReadTestText(saves / "registry"), registryBefore) << "the start wrote the registry";
        EXPECT_EQ(TestFolderNames(saves),
                  (std::vector<std::string>{"my-closewnd.ino", "my-closewnd.ino.tmp", "my-gamestate.ino",
                                            "my-gamestate.ino.tmp", "my-hscores_classic.ino",
                                            "my-hscores_classic.ino.tmp", "registry", "registry.tmp"}));
        for (const std::string& name : targets)
            EXPECT_EQ(ReadTestText(saves / (name + ".tmp")), "the player's own " + name + "\n") << name;
        for (const std::string& name : linked)
            EXPECT_TRUE(fs::is_symlink(run.File(name))) << name;
        EXPECT_TRUE(fs::is_symlink(run.Registry()));
    }
}
