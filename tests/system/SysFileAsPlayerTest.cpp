// The file operations as an ordinary player meets them: folders the player may not enter or write in,
// and things of another user's in a folder shared with others (sticky, as /tmp), which the player can
// neither remove nor rename. As root the code runs in a child with another user's rights.
#include "platform/system/SysDataFolder.h"
#include "platform/system/SysFd.h"
#include "platform/system/SysFile.h"
#include "platform/system/SysText.h"
#include "tests/support/CHangWatchdog.h"
#include "tests/support/PlantedThings.h"
#include "tests/support/PlayerProcess.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::u16string Wide(const fs::path& path)
{
    return SysUtf8ToUtf16(path.c_str());
}

// A folder of the player's, made in the test's folder.
fs::path PlayersFolder(const CTestDir& dir, const std::string& name)
{
    OpenToPlayer(dir.Path());
    const fs::path folder = dir.Path(name);
    fs::create_directories(folder);
    OpenToPlayer(folder);
    return folder;
}

// A folder that every user may write in, each removing and renaming only what is their own (as /tmp).
fs::path SharedFolder(const CTestDir& dir)
{
    OpenToPlayer(dir.Path());
    const fs::path folder = dir.Path("shared");
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(01777));
    return folder;
}
} // namespace

// A temporary's name that cannot be looked at (in a folder the player may not enter) is no reason to
// fail by itself: the making of the file fails, and says why in the system's words.
TEST(SysFileAsPlayer, FolderThatCannotBeEnteredIsToldWithTheSystemsReason)
{
    CTestDir dir;
    const fs::path closed = PlayersFolder(dir, "closed");
    fs::permissions(closed, fs::perms::none);
    const fs::path file = closed / "game.ino";
    struct Case
    {
        const char* what;
        int (*call)(const fs::path& file);
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"the temporary cleared",
         [](const fs::path& f) {
             std::string reason;
             if (SysClearOwnTemporary(f.string() + ".tmp", &reason))
                 return 0;
             std::fprintf(stderr, "not cleared: %s\n", reason.c_str());
             return 1;
         },
         0, ""},
        {"a file saved",
         [](const fs::path& f) { return SysFileReplace(Wide(f).c_str(), "new bytes", 9, 1, 0); },
         SYSREPLACE_CANNOT_CREATE, "could not save " + file.string() + ": Permission denied\n"},
        {"a file of the game's own saved",
         [](const fs::path& f) { return SysFileReplace(Wide(f).c_str(), "new bytes", 9, 1, 0, true, true); },
         SYSREPLACE_CANNOT_CREATE, "could not save " + file.string() + ": Permission denied\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string err;
        EXPECT_EQ(RunAsPlayer([&] { return c.call(file); }, &err), c.status);
        EXPECT_EQ(err, c.err);
    }
    fs::permissions(closed, fs::perms(0755));
    EXPECT_TRUE(TestFolderNames(closed).empty());
}

namespace
{
// A place where the player cannot rename what lies at a temporary's name.
struct SRefusal
{
    const char* what;
    bool shared; // another user's thing in a shared folder, else the player's read-only folder
    int error;   // of the rename
    const char* reason;
};

void PrintTo(const SRefusal& refusal, std::ostream* out)
{
    *out << refusal.what;
}

const SRefusal kRefusals[] = {
    {"ReadOnlyFolder", false, EACCES, "Permission denied"},
    {"AnotherUsersInASharedFolder", true, EPERM, "Operation not permitted"},
};

class RenameRefused : public testing::TestWithParam<SRefusal>
{
protected:
    void SetUp() override
    {
        if (GetParam().shared && !CanPlantAnotherUsersThings())
            GTEST_SKIP() << "only root can plant another user's things for the player to meet";
    }
    fs::path Folder(const CTestDir& dir) const
    {
        return GetParam().shared ? SharedFolder(dir) : PlayersFolder(dir, "readonly");
    }
    // Closes a folder of the player's for writing; the shared one stays as it is.
    void Close(const fs::path& folder) const
    {
        if (!GetParam().shared)
            fs::permissions(folder, fs::perms(0555));
    }
    void Reopen(const fs::path& folder) const
    {
        fs::permissions(folder, fs::perms(GetParam().shared ? 01777 : 0755));
    }
};
} // namespace

// What cannot be renamed is never said to be kept aside: putting it aside fails with the system's
// reason and it stays untouched. A save that meets it at its temporary's name says so; in the shared
// folder, where the name is another user's, it goes on through the next free name.
TEST_P(RenameRefused, WhatCannotBeRenamedIsNeverSaidToBeKeptAside)
{
    CHangWatchdog watchdog("saving as the player with a pipe at the temporary's name");
    const SRefusal& c = GetParam();
    for (const SPlantedKind& kind : PlantableKinds())
    {
        SCOPED_TRACE(kind.what);
        CTestDir dir;
        const fs::path folder = Folder(dir);
        const fs::path file = folder / "game.ino", temporary = folder / "game.ino.tmp";
        PlantThing(kind, temporary);
        const std::string before = ThingStamp(temporary);
        Close(folder);

        std::string err;
        const int status = RunAsPlayer(
            [&] {
                errno = 0;
                if (SysPutEntryAside(temporary.string(), kind.told))
                    return 0;
                return errno == c.error ? 1 : 2;
            },
            &err);
        EXPECT_EQ(status, 1) << "1: not put aside, with the system's reason";
        EXPECT_EQ(err, "");

        const int saved = RunAsPlayer(
            [&] { return SysFileReplace(Wide(file).c_str(), "new bytes", 9, 1, 0, true, true); }, &err);
        const std::string blocked =
            temporary.string() + " is in the way (" + kind.told + ") and cannot be put aside: " + c.reason;
        if (c.shared)
        {
            EXPECT_EQ(saved, SYSREPLACE_OK);
            EXPECT_EQ(err, blocked + "; the save goes on through " + temporary.string() + ".2\n");
            EXPECT_EQ(ReadTestText(file), "new bytes");
        }
        else
        {
            EXPECT_EQ(saved, SYSREPLACE_CANNOT_CREATE);
            EXPECT_EQ(err, "could not save " + file.string() + ": " + blocked + "\n");
        }
        EXPECT_EQ(err.find("kept as"), std::string::npos) << err;
        EXPECT_EQ(ThingStamp(temporary), before);
        Reopen(folder);
        const std::vector<std::string> left = c.shared ? std::vector<std::string>{"game.ino", "game.ino.tmp"}
                                                       : std::vector<std::string>{"game.ino.tmp"};
        EXPECT_EQ(TestFolderNames(folder), left);
    }
}

INSTANTIATE_TEST_SUITE_P(SysFileAsPlayer, RenameRefused, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<SRefusal>& info) { return info.param.what; });

// In a folder shared with others, another user's thing at the temporary's name of a file of the
// player's (a folder, a file, a link, a pipe, ...), which the player can neither remove nor rename,
// stays untouched: the start says so, and every save goes on through the next free name beside it
// (the next after another user's there too), so that nothing the player saves is lost.
TEST(SysFileAsPlayer, AnotherUsersThingAtATemporaryInASharedFolderStaysAndTheSaveGoesOn)
{
    if (!CanPlantAnotherUsersThings())
        GTEST_SKIP() << "only root can plant another user's things for the player to meet";
    CHangWatchdog watchdog("saving as the player with another user's pipe at the temporary's name");
    struct Case
    {
        std::string what;
        void (*plant)(const fs::path& at);
        std::string told; // at the start
    };
    std::vector<Case> cases = {
        {"a file", [](const fs::path& at) { WriteTestFile(at, std::string("another user's")); },
         "is in the way and cannot be removed: Operation not permitted"},
        {"a link", [](const fs::path& at) { fs::create_symlink("/etc/hostname", at); },
         "is in the way and cannot be removed: Operation not permitted"},
    };
    for (const SPlantedKind& kind : PlantableKinds())
        cases.push_back({kind.what, nullptr,
                         std::string("is in the way (") + kind.told +
                             ") and cannot be put aside: Operation not permitted"});
    const std::vector<SPlantedKind> kinds = PlantableKinds();
    for (bool nextTaken : {false, true})
    {
        for (size_t i = 0; i < cases.size(); ++i)
        {
            const Case& c = cases[i];
            SCOPED_TRACE(c.what + (nextTaken ? ", and a folder at .tmp.2" : ""));
            CTestDir dir;
            const fs::path shared = SharedFolder(dir);
            const fs::path file = shared / "game.ino", temporary = shared / "game.ino.tmp";
            if (c.plant)
                c.plant(temporary);
            else
                PlantThing(kinds[i - 2], temporary);
            if (nextTaken)
                fs::create_directories(shared / "game.ino.tmp.2");
            const std::string before = ThingStamp(temporary);

            std::string err;
            const int status = RunAsPlayer(
                [&] {
                    SysRemoveLeftoverTemporaries(shared.string(), {"game.ino"});
                    for (const char* bytes : {"first save", "second save"})
                    {
                        if (SysFileReplace(Wide(file).c_str(), bytes, std::strlen(bytes), 1, 0, true, true) !=
                            SYSREPLACE_OK)
                            return 1;
                    }
                    return 0;
                },
                &err);
            EXPECT_EQ(status, 0);
            const std::string through =
                "; the save goes on through " + temporary.string() + (nextTaken ? ".3" : ".2") + "\n";
            const std::string blocked = temporary.string() + " " + c.told;
            EXPECT_EQ(err, blocked + "; it is left where it is\n" + blocked + through + blocked + through);
            EXPECT_EQ(ReadTestText(file), "second save");
            EXPECT_EQ(ThingStamp(temporary), before);
            std::vector<std::string> left = {"game.ino", "game.ino.tmp"};
            if (nextTaken)
                left.push_back("game.ino.tmp.2");
            EXPECT_EQ(TestFolderNames(shared), left);
        }
    }
}
