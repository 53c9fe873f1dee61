#include "platform/system/SysFile.h"
#include "platform/system/SysText.h"
#include "platform/system/SysTime.h"
#include "tests/support/CHangWatchdog.h"
#include "tests/support/CNotRegularFiles.h"
#include "tests/support/PlantedThings.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace
{
// A file with a name outside ASCII.
const char kFileName[] = "f\xC3\xA9.bin";
} // namespace

TEST(SysFile, WriteReadSeekSizeRenameRemove)
{
    CTestDir dir;
    std::u16string path = dir.WidePath(kFileName);
    SYSFILE f = SysFileOpen(path.c_str(), SYSFILE_CREATE);
    ASSERT_NE(f, SYSFILE_INVALID);
    EXPECT_EQ(SysFileWrite(f, "hello world", 11), 11);
    EXPECT_TRUE(SysFileSync(f));
    SysFileClose(f);

    f = SysFileOpen(path.c_str(), SYSFILE_READ);
    ASSERT_NE(f, SYSFILE_INVALID);
    EXPECT_EQ(SysFileSize(f), 11);
    char buf[16] = {};
    ASSERT_TRUE(SysFileSeek(f, 6));
    EXPECT_EQ(SysFileRead(f, buf, sizeof buf), 5); // short only at the end
    EXPECT_EQ(std::string(buf, 5), "world");
    SysFileClose(f);

    std::u16string other = path + u".2";
    EXPECT_TRUE(SysFileRename(path.c_str(), other.c_str()));
    EXPECT_EQ(SysFileOpen(path.c_str(), SYSFILE_READ), SYSFILE_INVALID);
    EXPECT_TRUE(SysFileRemove(other.c_str()));
    EXPECT_FALSE(SysFileRemove(other.c_str()));
}

// Only regular files open: a pipe would hold up the open and every read until someone writes to it, and
// a device may act on being opened. What is no regular file, or a link to one, is refused without being
// opened at all; the kind of each is told as it is.
TEST(SysFile, OnlyRegularFilesOpen)
{
    for (const SPlantedKind& kind : PlantableKinds())
    {
        for (bool viaLink : {false, true})
        {
            CTestDir dir;
            const CPlantedAtName planted(kind, viaLink, dir.Path("game.ino"), dir.Path("elsewhere"));
            SCOPED_TRACE(planted.What());
            const std::u16string path = dir.WidePath("game.ino");
            for (int mode : {SYSFILE_READ, SYSFILE_UPDATE, SYSFILE_CREATE})
                EXPECT_EQ(SysFileOpen(path.c_str(), mode), SYSFILE_INVALID) << mode;
            std::vector<BYTE> bytes;
            EXPECT_EQ(SysFileReadAll(path.c_str(), 100, bytes), ERR_CANNOT_OPEN);
            const char* notRegular = SysFileNotRegular(path.c_str());
            EXPECT_STREQ(notRegular ? notRegular : "(none)", kind.notRegular);
            EXPECT_TRUE(SysFileExists(path.c_str()));
            planted.ExpectLeft();
        }
    }
    EXPECT_EQ(SysFileOpen(u"/dev/null", SYSFILE_READ), SYSFILE_INVALID);
}

TEST(SysFile, InstalledTableIsUsedAndDefaultRestored)
{
    static int opens = 0;
    static SSysFileOps failing = SysDefaultFileOps();
    failing.pfnOpen = [](const char*, int) -> SYSFILE {
        ++opens;
        return SYSFILE_INVALID;
    };
    CTestDir dir;
    std::u16string path = dir.WidePath(kFileName);
    SysSetFileOps(&failing);
    EXPECT_EQ(SysFileOpen(path.c_str(), SYSFILE_CREATE), SYSFILE_INVALID);
    EXPECT_EQ(opens, 1);
    SysSetFileOps(nullptr);
    SYSFILE f = SysFileOpen(path.c_str(), SYSFILE_CREATE);
    EXPECT_NE(f, SYSFILE_INVALID);
    SysFileClose(f);
    SysFileRemove(path.c_str());
}

TEST(SysFile, ReadAllChecksSizeAndShortReads)
{
    CTestDir dir;
    std::u16string path = dir.WidePath(kFileName);
    auto write = [&](const char* text, size_t n) {
        SysFileRemove(path.c_str()); // a create makes a new file only
        SYSFILE f = SysFileOpen(path.c_str(), SYSFILE_CREATE);
        ASSERT_NE(f, SYSFILE_INVALID);
        ASSERT_EQ(SysFileWrite(f, text, n), (int64_t)n);
        SysFileClose(f);
    };
    std::vector<BYTE> bytes = {1, 2, 3};
    EXPECT_EQ(SysFileReadAll((path + u".missing").c_str(), 100, bytes), ERR_CANNOT_OPEN);
    EXPECT_TRUE(bytes.empty());

    write("", 0);
    EXPECT_EQ(SysFileReadAll(path.c_str(), 100, bytes), ERR_BAD_DATA);
    write("abcdef", 6);
    EXPECT_EQ(SysFileReadAll(path.c_str(), 5, bytes), ERR_BAD_DATA);
    EXPECT_EQ(SysFileReadAll(path.c_str(), 6, bytes), S_OK);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcdef");

    static SSysFileOps shortRead = SysDefaultFileOps();
    shortRead.pfnRead = [](SYSFILE file, void* buffer, size_t count) {
        return SysDefaultFileOps().pfnRead(file, buffer, count / 2);
    };
    SysSetFileOps(&shortRead);
    EXPECT_EQ(SysFileReadAll(path.c_str(), 100, bytes), ERR_CANNOT_OPEN);
    EXPECT_TRUE(bytes.empty());
    SysSetFileOps(nullptr);
    SysFileRemove(path.c_str());
}

// A replaced file that is a link keeps the link: the file at the end of its chain gets the bytes, also
// when it is one of the game's own files.
TEST(SysFile, ReplaceWritesThroughLinksToTheirTarget)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name, what it points to
        const char* target;                                     // the file that gets the bytes
        bool targetExists;
    };
    const Case cases[] = {
        {"plain file", {}, "game.ino", true},
        {"one link", {{"game.ino", "real.ino"}}, "real.ino", true},
        {"chain of two", {{"game.ino", "mid.ino"}, {"mid.ino", "sub/real.ino"}}, "sub/real.ino", true},
        {"link to a missing file", {{"game.ino", "new.ino"}}, "new.ino", false},
    };
    for (bool own : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (own ? ", a file of the game's own" : ""));
            CTestDir dir;
            std::filesystem::create_directories(dir.Path("sub"));
            if (c.targetExists)
                WriteTestFile(dir.Path(c.target), std::string("old"));
            for (const auto& [name, to] : c.links)
                std::filesystem::create_symlink(to, dir.Path(name));
            std::u16string path = dir.WidePath("game.ino");
            ASSERT_EQ(SysFileReplace(path.c_str(), "new bytes", 9, 2, 0, true, own), SYSREPLACE_OK);
            EXPECT_EQ(ReadTestText(dir.Path(c.target)), "new bytes");
            EXPECT_EQ(ReadTestText(dir.Path("game.ino")), "new bytes");
            for (const auto& [name, to] : c.links)
                EXPECT_TRUE(std::filesystem::is_symlink(dir.Path(name))) << name;
            EXPECT_FALSE(std::filesystem::exists(dir.Path(std::string(c.target) + ".tmp")));

            std::u16string end;
            ASSERT_TRUE(SysFileFollowLinks(path.c_str(), &end));
            EXPECT_EQ(end, dir.WidePath(c.target));
            EXPECT_TRUE(SysFileExists(path.c_str()));
        }
    }
}

// Whatever lies at the temporary's name beside the player's file (a link planted there, a save cut short,
// a pipe) is removed or put aside and the temporary made new: nothing outside is written or made, and
// the player's file never turns into a link.
TEST(SysFile, ReplaceNeverWritesThroughWhatIsAtTheTemporary)
{
    CHangWatchdog watchdog("saving with a pipe at the temporary's name");
    struct Case
    {
        const char* what;
        void (*plant)(const std::filesystem::path& temporary, const std::filesystem::path& outside);
    };
    const Case cases[] = {
        {"a link to another file",
         [](const std::filesystem::path& t, const std::filesystem::path& o) {
             std::filesystem::create_symlink(o / "victim.txt", t);
         }},
        {"a link to a file that is not there",
         [](const std::filesystem::path& t, const std::filesystem::path& o) {
             std::filesystem::create_symlink(o / "made.txt", t);
         }},
        {"a save cut short", [](const std::filesystem::path& t,
                                const std::filesystem::path&) { WriteTestFile(t, std::string("half")); }},
        {"a pipe", [](const std::filesystem::path& t,
                      const std::filesystem::path&) { ASSERT_EQ(::mkfifo(t.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTestDir dir;
        const std::filesystem::path outside = dir.Path("outside");
        std::filesystem::create_directories(outside);
        WriteTestFile(outside / "victim.txt", std::string("the player's letter"));
        WriteTestFile(dir.Path("game.ino"), std::string("old"));
        c.plant(dir.Path("game.ino.tmp"), outside);

        std::u16string path = dir.WidePath("game.ino");
        testing::internal::CaptureStderr();
        ASSERT_EQ(SysFileReplace(path.c_str(), "new bytes", 9, 1, 0), SYSREPLACE_OK);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.empty(), std::string(c.what) != "a pipe") << err;
        EXPECT_EQ(ReadTestText(dir.Path("game.ino")), "new bytes");
        EXPECT_EQ(std::filesystem::symlink_status(dir.Path("game.ino")).type(),
                  std::filesystem::file_type::regular);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.Path("game.ino.tmp"))));
        EXPECT_EQ(TestFolderNames(outside), std::vector<std::string>{"victim.txt"});
        EXPECT_EQ(ReadTestText(outside / "victim.txt"), "the player's letter");
    }
}

// Beside the file a link names, what is there may be someone else's: the temporary takes the first free
// name of TARGET.tmp, TARGET.tmp.2, ..., made exclusively, and nothing there is removed, written or
// followed. A write that fails removes only the temporary it made; with no free name left nothing is
// saved and the old file stays.
TEST(SysFile, ReplaceThroughALinkLeavesWhatIsBesideItsTarget)
{
    CHangWatchdog watchdog("saving through a link with a pipe beside its target");
    static SSysFileOps full = SysDefaultFileOps();
    full.pfnWrite = [](SYSFILE file, const void* buffer, size_t count) -> int64_t {
        SysDefaultFileOps().pfnWrite(file, buffer, count / 2);
        errno = ENOSPC;
        return -1;
    };
    using Plant = void (*)(const std::filesystem::path& at, const std::filesystem::path& victim);
    const Plant file = [](const std::filesystem::path& at, const std::filesystem::path&) {
        WriteTestFile(at, std::string("the player's own ") + at.filename().string());
    };
    const Plant link = [](const std::filesystem::path& at, const std::filesystem::path& victim) {
        std::filesystem::create_symlink(victim, at);
    };
    const Plant dangling = [](const std::filesystem::path& at, const std::filesystem::path& victim) {
        std::filesystem::create_symlink(victim.string() + ".none", at);
    };
    const Plant pipe = [](const std::filesystem::path& at, const std::filesystem::path&) {
        ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
    };
    const Plant folder = [](const std::filesystem::path& at, const std::filesystem::path&) {
        std::filesystem::create_directories(at / "inside");
    };
    struct Case
    {
        const char* what;
        std::vector<Plant> taken; // what is at mysave.tmp, mysave.tmp.2, ...
        const SSysFileOps* ops;
        int result;
    };
    std::vector<Plant> allTaken(100, file);
    allTaken[1] = link;
    // Up to .99: the last name, .100, is still free.
    const std::vector<Plant> allButTheLast(allTaken.begin(), allTaken.end() - 1);
    const Case cases[] = {
        {"nothing beside it", {}, nullptr, SYSREPLACE_OK},
        {"a file of the player's", {file}, nullptr, SYSREPLACE_OK},
        {"a file and a link", {file, link}, nullptr, SYSREPLACE_OK},
        {"a pipe, a folder and a dangling link", {pipe, folder, dangling}, nullptr, SYSREPLACE_OK},
        {"a file, and the disk full", {file}, &full, SYSREPLACE_WRITE_FAILED},
        {"every name but the last taken", allButTheLast, nullptr, SYSREPLACE_OK},
        {"every name taken", allTaken, nullptr, SYSREPLACE_CANNOT_CREATE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTestDir dir;
        const std::filesystem::path saves = dir.Path("saves");
        std::filesystem::create_directories(saves);
        WriteTestFile(saves / "mysave", std::string("old"));
        WriteTestFile(dir.Path("victim.txt"), std::string("the player's letter"));
        std::filesystem::create_directories(dir.Path("game"));
        std::filesystem::create_symlink(saves / "mysave", dir.Path("game/gamestate.ino"));
        for (size_t i = 0; i < c.taken.size(); ++i)
            c.taken[i](saves / ("mysave.tmp" + (i > 0 ? "." + std::to_string(i + 1) : std::string())),
                       dir.Path("victim.txt"));
        auto stamp = [&] {
            std::string out;
            for (const std::string& name : TestFolderNames(saves))
            {
                const std::filesystem::path path = saves / name;
                const auto type = std::filesystem::symlink_status(path).type();
                out += name + " " + std::to_string((int)type);
                if (type == std::filesystem::file_type::regular && name != "mysave")
                    out += " " + ReadTestText(path);
                if (type == std::filesystem::file_type::symlink)
                    out += " -> " + std::filesystem::read_symlink(path).string();
                if (type == std::filesystem::file_type::directory)
                    out += " " + testing::PrintToString(TestFolderNames(path));
                out += "\n";
            }
            return out;
        };
        const std::string before = stamp();

        SysSetFileOps(c.ops);
        testing::internal::CaptureStderr();
        const std::u16string path = dir.WidePath("game/gamestate.ino");
        EXPECT_EQ(SysFileReplace(path.c_str(), "new bytes", 9, 1, 0), c.result);
        const std::string err = testing::internal::GetCapturedStderr();
        SysSetFileOps(nullptr);
        EXPECT_EQ(ReadTestText(saves / "mysave"), c.result == SYSREPLACE_OK ? "new bytes" : "old");
        EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("game/gamestate.ino")));
        EXPECT_EQ(stamp(), before);
        EXPECT_EQ(ReadTestText(dir.Path("victim.txt")), "the player's letter");
        EXPECT_EQ(TestFolderNames(dir.Path("game")), std::vector<std::string>{"gamestate.ino"});
        if (c.result == SYSREPLACE_CANNOT_CREATE)
        {
            const std::string target = (saves / "mysave").string();
            EXPECT_EQ(err, "could not save " + dir.Path("game/gamestate.ino").string() +
                               ": no name is free for its temporary file beside " + target + " (" + target +
                               ".tmp, " + target + ".tmp.2, ... up to .100 are all taken)\n");
        }
    }
}

// Anything but a file or a link at the temporary's name beside the player's own file (a folder with
// the player's things in it, a pipe, a socket, a device) is put aside, never followed or opened, at the
// first free name of NAME.tmp.unreadable, .unreadable.2, ..., told by what it is, and the save goes on.
// With no such name free it stays, told, and the save goes on through NAME.tmp.2; beside a link's own
// name nothing is touched.
TEST(SysFile, ReplacePutsAsideWhatIsNoFileAtItsOwnTemporary)
{
    CHangWatchdog watchdog("saving with a pipe at the temporary's name");
    for (const SPlantedKind& kind : PlantableKinds())
    {
        for (int taken : {0, 2, 100})
        {
            SCOPED_TRACE(std::string(kind.what) + ", " + std::to_string(taken) + " aside names taken");
            CTestDir dir;
            const std::filesystem::path temporary = dir.Path("game.ino.tmp");
            WriteTestFile(dir.Path("game.ino"), std::string("old"));
            PlantThing(kind, temporary);
            std::vector<std::string> names = {"game.ino", "game.ino.tmp"};
            for (int n = 1; n <= taken; ++n)
            {
                const std::string name = "game.ino.tmp.unreadable" + (n > 1 ? "." + std::to_string(n) : "");
                if (n == 2)
                    std::filesystem::create_symlink("nowhere", dir.Path(name));
                else
                    WriteTestFile(dir.Path(name), "kept before " + std::to_string(n));
                names.push_back(name);
            }
            const std::string before = ThingStamp(temporary);

            testing::internal::CaptureStderr();
            const int result = SysFileReplace(dir.WidePath("game.ino").c_str(), "new bytes", 9, 2, 0);
            const std::string err = testing::internal::GetCapturedStderr();
            if (taken == 100)
            {
                EXPECT_EQ(result, SYSREPLACE_OK);
                EXPECT_EQ(err,
                          temporary.string() + " is in the way (" + kind.told +
                              ") and cannot be put aside: no name is free for it; the save goes on through " +
                              temporary.string() + ".2\n");
                EXPECT_EQ(ReadTestText(dir.Path("game.ino")), "new bytes");
                EXPECT_EQ(ThingStamp(temporary), before);
                std::sort(names.begin(), names.end());
                EXPECT_EQ(TestFolderNames(dir.Path()), names);
                continue;
            }
            EXPECT_EQ(result, SYSREPLACE_OK);
            EXPECT_EQ(ReadTestText(dir.Path("game.ino")), "new bytes");
            const std::string aside =
                "game.ino.tmp.unreadable" + (taken > 0 ? "." + std::to_string(taken + 1) : "");
            ExpectPutAside(temporary, dir.Path(aside), before, kind, err);
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            names[1] = aside;
            std::sort(names.begin(), names.end());
            EXPECT_EQ(TestFolderNames(dir.Path()), names);
            if (taken > 0)
            {
                EXPECT_EQ(ReadTestText(dir.Path("game.ino.tmp.unreadable")), "kept before 1");
                EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("game.ino.tmp.unreadable.2")));
            }
        }

        // Beside a link's own name the temporary is not the game's: what is there stays.
        SCOPED_TRACE(std::string(kind.what) + " beside a link");
        CTestDir dir;
        WriteTestFile(dir.Path("mysave"), std::string("old"));
        std::filesystem::create_symlink("mysave", dir.Path("game.ino"));
        PlantThing(kind, dir.Path("game.ino.tmp"));
        const std::string before = ThingStamp(dir.Path("game.ino.tmp"));
        EXPECT_EQ(SysFileReplace(dir.WidePath("game.ino").c_str(), "new bytes", 9, 1, 0), SYSREPLACE_OK);
        EXPECT_EQ(ReadTestText(dir.Path("mysave")), "new bytes");
        EXPECT_EQ(ThingStamp(dir.Path("game.ino.tmp")), before);
        EXPECT_EQ(TestFolderNames(dir.Path()),
                  (std::vector<std::string>{"game.ino", "game.ino.tmp", "mysave"}));
    }
}

// Every failure leaves the old file and no temporary one, and says so in one line naming the file and
// the reason.
TEST(SysFile, FailedReplaceKeepsTheOldFileAndSaysWhy)
{
    static int s_nFailWith = 0;
    static SSysFileOps full = SysDefaultFileOps();
    full.pfnWrite = [](SYSFILE file, const void* buffer, size_t count) -> int64_t {
        SysDefaultFileOps().pfnWrite(file, buffer, count / 2);
        errno = s_nFailWith;
        return -1;
    };
    static SSysFileOps noRename = SysDefaultFileOps();
    noRename.pfnRename = [](const char*, const char*) {
        errno = s_nFailWith;
        return false;
    };
    struct Case
    {
        const char* what;
        const SSysFileOps* ops;
        const char* name; // of the replaced file
        int error;        // errno the failing call leaves
        int result;
        const char* reason;
    };
    const Case cases[] = {
        {"disk full", &full, "game.ino", ENOSPC, SYSREPLACE_WRITE_FAILED, "No space left on device"},
        {"write fails without a reason", &full, "game.ino", 0, SYSREPLACE_WRITE_FAILED, "writing failed"},
        {"rename refused", &noRename, "game.ino", EACCES, SYSREPLACE_RENAME_FAILED, "Permission denied"},
        {"rename fails without a reason", &noRename, "game.ino", 0, SYSREPLACE_RENAME_FAILED,
         "the temporary file cannot be renamed over it"},
        {"folder missing", nullptr, "gone/game.ino", 0, SYSREPLACE_CANNOT_CREATE,
         "No such file or directory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTestDir dir;
        WriteTestFile(dir.Path("game.ino"), std::string("old"));
        std::u16string path = dir.WidePath(c.name);
        s_nFailWith = c.error;
        SysSetFileOps(c.ops);
        testing::internal::CaptureStderr();
        int result = SysFileReplace(path.c_str(), "new bytes", 9, 1, 0);
        std::string err = testing::internal::GetCapturedStderr();
        SysSetFileOps(nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(err, "could not save " + dir.Path(c.name).string() + ": " + c.reason + "\n");
        EXPECT_EQ(ReadTestText(dir.Path("game.ino")), "old");
        EXPECT_EQ(TestFolderNames(dir.Path()), std::vector<std::string>{"game.ino"});
    }
}

// Tries and pauses: a pause comes between two tries, never after the last one; a later good try
// succeeds, and the file then holds exactly the bytes, whatever the failed try left in the temporary
// file.
TEST(SysFile, ReplaceRetriesAfterAPause)
{
    enum EFault
    {
        CREATE, // the temporary file cannot be made
        WRITE,  // the write stops half way
        SYNC,   // the whole write is done, the sync fails
    };
    static EFault s_Fault = CREATE;
    static int s_nFailures = 0;
    static std::vector<DWORD> s_Pauses;
    static SSysFileOps flaky = SysDefaultFileOps();
    flaky.pfnOpen = [](const char* path, int mode) {
        if (s_Fault == CREATE && mode == SYSFILE_CREATE && s_nFailures-- > 0)
            return SYSFILE_INVALID;
        return SysDefaultFileOps().pfnOpen(path, mode);
    };
    flaky.pfnWrite = [](SYSFILE file, const void* buffer, size_t count) -> int64_t {
        if (s_Fault == WRITE && s_nFailures-- > 0)
        {
            SysDefaultFileOps().pfnWrite(file, buffer, count / 2);
            return -1;
        }
        return SysDefaultFileOps().pfnWrite(file, buffer, count);
    };
    flaky.pfnSync = [](SYSFILE file) {
        if (s_Fault == SYNC && s_nFailures-- > 0)
            return false;
        return SysDefaultFileOps().pfnSync(file);
    };
    struct Case
    {
        EFault fault;
        int failures, attempts;
        DWORD pause;
        int result;
        std::vector<DWORD> pauses;
    };
    const Case cases[] = {
        {SYNC, 0, 2, 1000, SYSREPLACE_OK, {}},
        {SYNC, 1, 2, 1000, SYSREPLACE_OK, {1000}},
        {WRITE, 1, 2, 1000, SYSREPLACE_OK, {1000}},
        {CREATE, 1, 2, 1000, SYSREPLACE_OK, {1000}},
        {WRITE, 2, 3, 250, SYSREPLACE_OK, {250, 250}},
        {SYNC, 2, 2, 1000, SYSREPLACE_WRITE_FAILED, {1000}},
        {WRITE, 3, 3, 250, SYSREPLACE_WRITE_FAILED, {250, 250}},
        {CREATE, 2, 2, 1000, SYSREPLACE_CANNOT_CREATE, {1000}},
        {SYNC, 1, 1, 1000, SYSREPLACE_WRITE_FAILED, {}},
        {CREATE, 1, 1, 1000, SYSREPLACE_CANNOT_CREATE, {}},
    };
    SysSetSleepHook([](DWORD ms) { s_Pauses.push_back(ms); });
    const std::string bytes = "the new contents";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "fault " << c.fault << ", " << c.failures << " failures of "
                                        << c.attempts << " tries");
        CTestDir dir;
        WriteTestFile(dir.Path("game.ino"), std::string("old"));
        std::u16string path = dir.WidePath("game.ino");
        s_Fault = c.fault;
        s_nFailures = c.failures;
        s_Pauses.clear();
        SysSetFileOps(&flaky);
        testing::internal::CaptureStderr();
        EXPECT_EQ(SysFileReplace(path.c_str(), bytes.data(), bytes.size(), c.attempts, c.pause), c.result);
        testing::internal::GetCapturedStderr();
        SysSetFileOps(nullptr);
        EXPECT_EQ(s_Pauses, c.pauses);
        EXPECT_EQ(ReadTestText(dir.Path("game.ino")), c.result == SYSREPLACE_OK ? bytes : "old");
        EXPECT_EQ(TestFolderNames(dir.Path()), std::vector<std::string>{"game.ino"});
    }
    SysSetSleepHook(nullptr);
}

// Only a regular file is replaced: a pipe, a device or a folder at the end of the links is left as it
// is, and stderr says why. Putting aside a file that could not be read moves a link that leads to one
// as a link: what it points to stays as it is.
TEST(SysFile, ReplaceLeavesWhatIsNoRegularFileAndPutAsideMovesOnlyALinkToIt)
{
    CTestDir dir;
    CNotRegularFiles things(dir.Path("elsewhere"));
    for (const CNotRegularFiles::SThing& thing : things.Things())
    {
        // The thing itself, a link to it, and a chain of two links.
        std::filesystem::create_symlink(thing.path, dir.Path("link"));
        std::filesystem::create_symlink("link", dir.Path("chain"));
        const std::string reason = std::string("it is ") + thing.what + ", not a regular file";
        for (const std::string& name :
             {thing.path.string(), dir.Path("link").string(), dir.Path("chain").string()})
        {
            SCOPED_TRACE(std::string(thing.what) + " as " + name);
            const std::string before = things.Stamp();
            const std::u16string path = SysUtf8ToUtf16(name.c_str());
            testing::internal::CaptureStderr();
            EXPECT_EQ(SysFileReplace(path.c_str(), "new bytes", 9, 2, 0), SYSREPLACE_CANNOT_CREATE);
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "could not save " + name + ": " + reason + "\n");
            const char* notRegular = SysFileNotRegular(path.c_str());
            EXPECT_EQ(notRegular ? notRegular : "(none)", reason);
            EXPECT_EQ(things.Stamp(), before);
        }
        for (const char* name : {"chain", "link"})
        {
            SCOPED_TRACE(std::string(thing.what) + " put aside through " + name);
            const std::string before = things.Stamp();
            const std::string kept = dir.Path(name).string() + ".unreadable";
            testing::internal::CaptureStderr();
            EXPECT_TRUE(SysFilePutAside(dir.WidePath(name).c_str(), "table"));
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      dir.Path(name).string() + " is in the way (it is a link to " + thing.what +
                          "); it is kept as " + kept + "\n");
            EXPECT_TRUE(std::filesystem::is_symlink(kept));
            EXPECT_EQ(things.Stamp(), before);
        }
        EXPECT_EQ(TestFolderNames(dir.Path()),
                  (std::vector<std::string>{"chain.unreadable", "elsewhere", "link.unreadable"}));
        std::filesystem::remove(dir.Path("link.unreadable"));
        std::filesystem::remove(dir.Path("chain.unreadable"));
    }
    // A regular file, a link to one and a link to nothing are files to write.
    WriteTestFile(dir.Path("file"), std::string("x"));
    std::filesystem::create_symlink("file", dir.Path("link"));
    std::filesystem::create_symlink("none", dir.Path("dangling"));
    for (const char* name : {"file", "link", "dangling", "missing"})
        EXPECT_EQ(SysFileNotRegular(dir.WidePath(name).c_str()), nullptr) << name;
}

// What is in the way of a file of the game's own, a folder, a pipe, a socket or a device at its name or
// a link there that leads to one, is put aside untouched and never opened (the link as a link) at the
// first free name of NAME.unreadable, .unreadable.2, ..., told by what it is, whether a save finds it
// or a load that could not read the file: the save then writes a new file. A save of a file that is not
// the game's own leaves it as it is (above).
TEST(SysFile, WhatIsInTheWayOfAnOwnFileIsPutAside)
{
    enum EBy
    {
        SAVE,      // SysFileReplace of a file of the game's own
        PUT_ASIDE, // SysFilePutAside, after a load that could not read it
    };
    for (const SPlantedKind& kind : PlantableKinds())
    {
        for (bool viaLink : {false, true})
        {
            for (EBy by : {SAVE, PUT_ASIDE})
            {
                for (bool taken : {false, true})
                {
                    CTestDir dir;
                    const std::filesystem::path name = dir.Path("game.ino");
                    const CPlantedAtName planted(kind, viaLink, name, dir.Path("elsewhere"));
                    SCOPED_TRACE(planted.What() + (by == SAVE ? ", saved" : ", put aside") +
                                 (taken ? ", .unreadable taken" : ""));
                    std::vector<std::string> names = {"game.ino.unreadable"};
                    if (taken)
                    {
                        WriteTestFile(dir.Path("game.ino.unreadable"), std::string("kept before"));
                        names.push_back("game.ino.unreadable.2");
                    }
                    if (viaLink)
                        names.push_back("elsewhere");
                    if (by == SAVE)
                        names.push_back("game.ino");
                    std::sort(names.begin(), names.end());

                    testing::internal::CaptureStderr();
                    const bool done = by == SAVE
                                          ? SysFileReplace(dir.WidePath("game.ino").c_str(), "new bytes", 9,
                                                           1, 0, true, true) == SYSREPLACE_OK
                                          : SysFilePutAside(dir.WidePath("game.ino").c_str(), "table");
                    const std::string err = testing::internal::GetCapturedStderr();
                    EXPECT_TRUE(done);
                    planted.ExpectPutAside(dir.Path(taken ? "game.ino.unreadable.2" : "game.ino.unreadable"),
                                           err);
                    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
                    EXPECT_EQ(TestFolderNames(dir.Path()), names);
                    if (by == SAVE)
                    {
                        EXPECT_EQ(std::filesystem::symlink_status(name).type(),
                                  std::filesystem::file_type::regular);
                        EXPECT_EQ(ReadTestText(name), "new bytes");
                    }
                    if (taken)
                    {
                        EXPECT_EQ(ReadTestText(dir.Path("game.ino.unreadable")), "kept before");
                    }
                }
            }
        }
    }
}

// A link at a file of the game's own that leads nowhere a file can be made (round in a circle, too long a
// chain, into a folder that is not there or is a file) would fail every save: the save puts it aside as a
// link, told once, and writes a new file. A link to nothing in a folder that is there is written through,
// and a file that is not the game's own keeps such a link and fails as before.
TEST(SysFile, ALinkThatLeadsNowhereAtAnOwnFileIsPutAside)
{
    struct SCase
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name, what it points to
        bool nowhere;
    };
    std::vector<std::pair<std::string, std::string>> chain;
    for (int i = 0; i < 41; ++i)
        chain.push_back({i == 0 ? "game.ino" : "c" + std::to_string(i), "c" + std::to_string(i + 1)});
    const SCase cases[] = {
        {"a link to itself", {{"game.ino", "game.ino"}}, true},
        {"two links in a circle", {{"game.ino", "other"}, {"other", "game.ino"}}, true},
        {"a chain of 41 links", chain, true},
        {"a link into a missing folder", {{"game.ino", "missing/game.ino"}}, true},
        {"a link through a circle", {{"game.ino", "loop/game.ino"}, {"loop", "loop"}}, true},
        {"a link into a file", {{"game.ino", "plain/game.ino"}}, true},
        {"a link to nothing in a folder that is there", {{"game.ino", "there/game.ino"}}, false},
    };
    for (const SCase& c : cases)
    {
        for (bool own : {true, false})
        {
            SCOPED_TRACE(std::string(c.what) + (own ? ", own file" : ", not own"));
            CTestDir dir;
            WriteTestFile(dir.Path("plain"), std::string("plain"));
            std::filesystem::create_directory(dir.Path("there"));
            for (const auto& [name, to] : c.links)
                std::filesystem::create_symlink(to, dir.Path(name));
            const std::string name = dir.Path("game.ino").string();

            testing::internal::CaptureStderr();
            const int result =
                SysFileReplace(dir.WidePath("game.ino").c_str(), "new bytes", 9, 1, 0, true, own);
            const std::string err = testing::internal::GetCapturedStderr();
            if (!c.nowhere)
            {
                EXPECT_EQ(result, SYSREPLACE_OK);
                EXPECT_EQ(err, "");
                EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("game.ino")));
                EXPECT_EQ(ReadTestText(dir.Path("there/game.ino")), "new bytes");
            }
            else if (own)
            {
                EXPECT_EQ(result, SYSREPLACE_OK);
                EXPECT_EQ(err, name + " is in the way (it is a link that leads nowhere); it is kept as " +
                                   name + ".unreadable\n");
                EXPECT_EQ(std::filesystem::read_symlink(dir.Path("game.ino.unreadable")), c.links[0].second);
                EXPECT_EQ(std::filesystem::symlink_status(dir.Path("game.ino")).type(),
                          std::filesystem::file_type::regular);
                EXPECT_EQ(ReadTestText(dir.Path("game.ino")), "new bytes");
            }
            else
            {
                EXPECT_EQ(result, SYSREPLACE_CANNOT_CREATE);
                EXPECT_EQ(err.rfind("could not save " + name + ": ", 0), 0u) << err;
                EXPECT_EQ(std::filesystem::read_symlink(dir.Path("game.ino")), c.links[0].second);
                EXPECT_FALSE(std::filesystem::exists(
                    std::filesystem::symlink_status(dir.Path("game.ino.unreadable"))));
            }
            EXPECT_EQ(ReadTestText(dir.Path("plain")), "plain");
        }
    }
}

// A file put aside takes the first free name of FILE.unreadable, FILE.unreadable.2, ... beside the end of
// its links; one that is gone needs nothing; a failed rename keeps it in place.
TEST(SysFile, PutAsideTakesTheFirstFreeName)
{
    CTestDir dir;
    std::filesystem::create_directories(dir.Path("kept"));
    std::filesystem::create_symlink("kept/table.ino", dir.Path("table.ino"));
    WriteTestFile(dir.Path("kept/table.ino.unreadable"), std::string("first"));
    std::filesystem::create_symlink("nothing", dir.Path("kept/table.ino.unreadable.2"));
    const std::u16string path = dir.WidePath("table.ino");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(SysFilePutAside(path.c_str(), "table")) << "nothing there";

    WriteTestFile(dir.Path("kept/table.ino"), std::string("second"));
    EXPECT_TRUE(SysFilePutAside(path.c_str(), "table"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "table " + dir.Path("table.ino").string() + " could not be read; it is kept as " +
                  dir.Path("kept/table.ino.unreadable.3").string() + "\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("table.ino")));
    EXPECT_EQ(ReadTestText(dir.Path("kept/table.ino.unreadable")), "first");
    EXPECT_EQ(ReadTestText(dir.Path("kept/table.ino.unreadable.3")), "second");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("kept/table.ino.unreadable.2")));

    static SSysFileOps noRename = SysDefaultFileOps();
    noRename.pfnRename = [](const char*, const char*) {
        errno = EROFS;
        return false;
    };
    WriteTestFile(dir.Path("kept/table.ino"), std::string("third"));
    SysSetFileOps(&noRename);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SysFilePutAside(path.c_str(), "table"));
    std::string err = testing::internal::GetCapturedStderr();
    SysSetFileOps(nullptr);
    EXPECT_EQ(err,
              "table " + dir.Path("table.ino").string() +
                  " could not be read and cannot be put aside (Read-only file system); it is not saved\n");
    EXPECT_EQ(ReadTestText(dir.Path("kept/table.ino")), "third");
}

// Without sync the same bytes go into place through the temporary file, with no sync of it.
TEST(SysFile, ReplaceSyncsUnlessToldNot)
{
    static int s_nSyncs = 0;
    static SSysFileOps counting = SysDefaultFileOps();
    counting.pfnSync = [](SYSFILE file) {
        ++s_nSyncs;
        return SysDefaultFileOps().pfnSync(file);
    };
    for (bool sync : {true, false})
    {
        SCOPED_TRACE(sync);
        CTestDir dir;
        WriteTestFile(dir.Path("game.ino"), std::string("old"));
        s_nSyncs = 0;
        SysSetFileOps(&counting);
        int result = SysFileReplace(dir.WidePath("game.ino").c_str(), "new bytes", 9, 1, 0, sync);
        SysSetFileOps(nullptr);
        EXPECT_EQ(result, SYSREPLACE_OK);
        EXPECT_EQ(s_nSyncs, sync ? 1 : 0);
        EXPECT_EQ(ReadTestText(dir.Path("game.ino")), "new bytes");
        EXPECT_EQ(TestFolderNames(dir.Path()), std::vector<std::string>{"game.ino"});
    }
}
