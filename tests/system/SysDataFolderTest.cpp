#include "platform/system/SysDataFolder.h"
#include "platform/system/CSysFileRegistry.h"
#include "platform/system/CSysRegistryData.h"
#include "platform/system/SysText.h"
#include "tests/support/CHangWatchdog.h"
#include "tests/support/PlayerProcess.h"
#include "tests/support/RegistryTestEnv.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const std::string kSeedText = "# Fizzlo registry\n"
                              "\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Game]\n"
                              "dword \"ResCount\" 0x00000002\n"
                              "sz \"1\" \"/usr/share/a.arc\"\n"
                              "sz \"2\" \"/usr/share/b.arc\"\n"
                              "\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n"
                              "sz \"Filter\" \"1.0\"\n";
const std::string kOtherText = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Game]\ndword \"ResCount\" 0x00000007\n";

std::vector<BYTE> Dword(DWORD v)
{
    return {(BYTE)v, (BYTE)(v >> 8), (BYTE)(v >> 16), (BYTE)(v >> 24)};
}

// The folders of an installed program whose player's data folder is data (in home, when one is given).
SSysFolders PlayerFolders(const fs::path& data, const fs::path& installed, const fs::path& home = fs::path())
{
    return SSysFolders{(data / SYS_REGISTRY_NAME).string(), data.string() + "/", installed.string(),
                       home.string()};
}

// link() where the data folder has no hard links; it notes whether the registry writers' lock is held
// meanwhile and may first make the registry as another program would.
bool g_bMadeMeanwhile = false;
bool g_bLockHeld = false;
int NoHardLinks(const char*, const char* to)
{
    int fd = ::open((std::string(to) + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    g_bLockHeld = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0)
        ::close(fd);
    if (g_bMadeMeanwhile)
        WriteTestFile(to, kOtherText);
    errno = EPERM;
    return -1;
}

// The error a copy of a file of that name fails with (SysSetCopyFaultHook); 0 for none.
std::map<std::string, int> g_CopyFaults;
int CopyFault(const char* from, const char*)
{
    auto it = g_CopyFaults.find(fs::path(from).filename().string());
    return it == g_CopyFaults.end() ? 0 : it->second;
}

int NoLinks(const char*, const char*)
{
    errno = EPERM;
    return -1;
}

// Writes a file as the game does: a new file renamed over the old one.
void ReplaceAsTheGameDoes(const fs::path& path, const std::string& text)
{
    WriteTestFile(path.string() + ".new", text);
    fs::rename(path.string() + ".new", path);
}

// A value's bytes in a registry file; empty when it is missing.
std::vector<BYTE> ReadValue(const std::string& registry, const char16_t* key, const char16_t* name)
{
    CSysFileRegistry store(registry);
    HKEY handle = 0;
    std::vector<BYTE> data;
    if (store.OpenKey(HKEY_LOCAL_MACHINE, key, &handle) != SYSREG_OK)
        return data;
    DWORD size = 0;
    if (store.QueryValue(handle, name, nullptr, nullptr, &size) == SYSREG_OK)
    {
        data.resize(size);
        if (store.QueryValue(handle, name, nullptr, data.data(), &size) != SYSREG_OK)
            data.clear();
    }
    store.CloseKey(handle);
    return data;
}
// Runs program as the player (an ordinary user when the tests run as root, whose right to write anywhere
// would hide a folder that cannot be made) with only the variables of env (and the sanitizers' options);
// its exit status and what it wrote to stdout and stderr.
int RunProgramAsPlayer(const fs::path& program, std::vector<std::string> env, std::string* output)
{
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    {
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    return RunAsPlayer(
        [&] {
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
            ::execve(argv[0], argv, envp.data());
            return 127;
        },
        output);
}

// The permission bits of a path, -1 when it cannot be looked at.
int ModeOf(const fs::path& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (int)(st.st_mode & 07777) : -1;
}
} // namespace

TEST(SysDataFolder, UserDataFolderFollowsXdgThenHome)
{
    struct Case
    {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/x/data", "/home/p", "/x/data/fizzlo"},
        {"/x/data/", "/home/p", "/x/data/fizzlo"},
        {"relative/data", "/home/p", "/home/p/.local/share/fizzlo"}, // not absolute: ignored
        {"", "/home/p", "/home/p/.local/share/fizzlo"},
        {nullptr, "/home/p/", "/home/p/.local/share/fizzlo"},
        {nullptr, "/", "/.local/share/fizzlo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SysUserDataFolder(c.xdg, c.home), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << c.home;
    // The home that must be there: none for a folder of XDG_DATA_HOME's.
    const Case homes[] = {
        {"/x/data", "/home/p", ""},
        {"relative/data", "/home/p/", "/home/p"},
        {"", "/home/p", "/home/p"},
        {nullptr, "/", "/"},
    };
    for (const Case& c : homes)
        EXPECT_EQ(SysUserHome(c.xdg, c.home), c.expected) << (c.xdg ? c.xdg : "(unset)") << " " << c.home;

    // Without HOME the user database names the home.
    struct passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    std::string home = entry->pw_dir;
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    std::string expected = (home == "/" ? "" : home) + "/.local/share/fizzlo";
    EXPECT_EQ(SysUserDataFolder(nullptr, nullptr), expected);
    EXPECT_EQ(SysUserDataFolder(nullptr, ""), expected);
    // A relative HOME would name a folder under the current one: the user database is asked instead.
    EXPECT_EQ(SysUserDataFolder(nullptr, "rel"), expected);
    EXPECT_EQ(SysUserDataFolder("rel/data", "./home"), expected);
}

TEST(SysDataFolder, RegistryBesideTheProgramKeepsTheBuildFolder)
{
    enum Beside
    {
        None,
        File,
        Dangling, // a symbolic link to nothing still counts
    };
    enum Installed
    {
        Missing,
        Regular,
        Folder, // no regular file: not installed
    };
    struct Case
    {
        Beside beside;
        Installed installed;
        bool expectInstalled;
    };
    const Case cases[] = {
        {None, Missing, false}, {None, Regular, true},      {None, Folder, false},
        {File, Regular, false}, {Dangling, Regular, false}, {File, Missing, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.beside) + " " + std::to_string(c.installed));
        CTestDir temp;
        fs::path bin = temp.Path() / "prefix/bin";
        fs::path share = temp.Path() / "prefix/share/fizzlo";
        fs::create_directories(bin);
        fs::create_directories(share);
        if (c.beside == File)
            WriteTestFile(bin / SYS_REGISTRY_NAME, std::string("[x]\n"));
        else if (c.beside == Dangling)
            fs::create_symlink(temp.Path() / "nothing", bin / SYS_REGISTRY_NAME);
        fs::path installed = share / SYS_INSTALLED_REGISTRY_NAME;
        if (c.installed == Regular)
            WriteTestFile(installed, std::string("[x]\n"));
        else if (c.installed == Folder)
            fs::create_directories(installed);
        std::string data = (temp.Path() / "home/.local/share/fizzlo").string();

        SSysFolders folders = SysResolveFolders(bin.string() + "/", "../share/fizzlo", data);
        if (c.expectInstalled)
        {
            EXPECT_EQ(folders.registry, data + "/fizzlo-registry.txt");
            EXPECT_EQ(folders.stateFolder, data + "/");
            EXPECT_TRUE(fs::equivalent(folders.seed, installed));
        }
        else
        {
            EXPECT_EQ(folders.registry, bin.string() + "/fizzlo-registry.txt");
            EXPECT_EQ(folders.stateFolder, bin.string() + "/");
            EXPECT_EQ(folders.seed, "");
        }
        // Looking never writes.
        EXPECT_FALSE(fs::exists(temp.Path() / "home"));
    }
}

// Without a home an installed program has no folder at all: neither its registry nor its state folder
// falls back to the prefix or to the current folder, and preparing them makes nothing anywhere.
TEST(SysDataFolder, InstalledProgramWithoutAHomeHasNoFolder)
{
    CTestDir temp;
    fs::path bin = temp.Path() / "prefix/bin";
    fs::path installed = temp.Path() / "prefix/share/fizzlo" / SYS_INSTALLED_REGISTRY_NAME;
    fs::create_directories(bin);
    fs::create_directories(installed.parent_path());
    WriteTestFile(installed, kSeedText);
    fs::path current = temp.Path() / "current";
    fs::create_directories(current);
    fs::path before = fs::current_path();
    fs::current_path(current);

    SSysFolders folders = SysResolveFolders(bin.string(), "../share/fizzlo", "");
    EXPECT_EQ(folders.registry, "");
    EXPECT_EQ(folders.stateFolder, "");
    EXPECT_TRUE(fs::equivalent(folders.seed, installed));
    std::string error;
    EXPECT_FALSE(SysMakeStateFolder(folders, &error));
    EXPECT_NE(error.find("no folder for the player's files"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(SysSeedRegistry(folders, &error));
    EXPECT_NE(error.find("no folder for the player's files"), std::string::npos) << error;

    fs::current_path(before);
    EXPECT_EQ(TestFolderNames(current), std::vector<std::string>{});
    EXPECT_EQ(TestFolderNames(bin), std::vector<std::string>{});
    EXPECT_EQ(TestFolderNames(installed.parent_path()),
              std::vector<std::string>{SYS_INSTALLED_REGISTRY_NAME});
}

// The player's home is never made, only the folders in it (.local, .local/share, fizzlo): a missing home
// (in a folder the player may write in) or a file in its place says so and makes nothing. A data folder
// of XDG_DATA_HOME's is made when missing, with the folders above it.
TEST(SysDataFolder, HomeIsNeverMadeOnlyTheFoldersInIt)
{
    CTestDir temp;
    fs::path installed = temp.Path() / "fizzlo-registry.installed";
    WriteTestFile(installed, kSeedText);
    fs::path parent = temp.Path() / "x";
    fs::create_directories(parent);
    WriteTestFile(parent / "file", std::string("not a folder"));
    fs::create_directories(parent / "home");
    ::chmod((parent / "home").c_str(), 0755);
    struct Case
    {
        const char* what;
        fs::path home; // empty: the data folder is XDG_DATA_HOME's
        fs::path data;
        const char* says; // null: made
    };
    const Case cases[] = {
        {"a missing home", parent / "missing", parent / "missing/.local/share/fizzlo",
         "in the home %X/missing: No such file or directory"},
        {"a file as the home", parent / "file", parent / "file/.local/share/fizzlo",
         "in the home %X/file: Not a directory"},
        {"a home without .local", parent / "home", parent / "home/.local/share/fizzlo", nullptr},
        {"a missing XDG_DATA_HOME", fs::path(), parent / "xdg/data/fizzlo", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const SSysFolders folders = PlayerFolders(c.data, installed, c.home);
        const std::vector<std::string> before = TestFolderNames(parent);
        std::string error;
        EXPECT_EQ(SysMakeStateFolder(folders, &error), c.says == nullptr) << error;
        std::string seedError;
        EXPECT_EQ(SysSeedRegistry(folders, &seedError), c.says == nullptr) << seedError;
        if (c.says)
        {
            std::string says = c.says;
            says.replace(says.find("%X"), 2, parent.string());
            EXPECT_EQ(error, "cannot make the folder " + c.data.string() + " " + says);
            EXPECT_EQ(seedError, error);
            EXPECT_EQ(TestFolderNames(parent), before);
            continue;
        }
        EXPECT_EQ(ReadTestText(c.data / SYS_REGISTRY_NAME), kSeedText);
        // Each folder made is private; the home keeps its own mode.
        const fs::path top = c.home.empty() ? parent / "xdg" : c.home / ".local";
        for (fs::path made = c.data; made != top.parent_path(); made = made.parent_path())
        {
            struct stat st;
            ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
            EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
        }
        if (!c.home.empty())
        {
            struct stat st;
            ASSERT_EQ(::stat(c.home.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0755u);
        }
    }
}

TEST(SysDataFolder, SeedCopiesTheInstalledRegistryOnceIntoAPrivateFolder)
{
    CTestDir temp;
    fs::path installed = temp.Path() / "share/fizzlo-registry.installed";
    fs::create_directories(installed.parent_path());
    WriteTestFile(installed, kSeedText);
    fs::path data = temp.Path() / "home/.local/share/fizzlo";
    SSysFolders folders = PlayerFolders(data, installed);

    std::string error;
    ASSERT_TRUE(SysSeedRegistry(folders, &error)) << error;
    EXPECT_EQ(ReadTestText(folders.registry), kSeedText);
    for (const fs::path& made : {temp.Path() / "home/.local", temp.Path() / "home/.local/share", data})
    {
        struct stat st;
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    // The registry and the writers' lock: no temporary file.
    EXPECT_EQ(TestFolderNames(data),
              (std::vector<std::string>{"fizzlo-registry.txt", "fizzlo-registry.txt.lock"}));

    // The player's registry, once there, is the one kept.
    const std::string mine = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Game]\ndword \"ResCount\" 0x00000001\n";
    WriteTestFile(folders.registry, mine);
    ASSERT_TRUE(SysSeedRegistry(folders, &error)) << error;
    EXPECT_EQ(ReadValue(folders.registry, u"SOFTWARE\\Game", u"ResCount"), Dword(1));
    // The installed registry is only read.
    EXPECT_EQ(ReadTestText(installed), kSeedText);
}

// Values of the installed registry that the player's lost come back at the next seeding; what the
// player's holds stays as it is, and so do its own keys and values.
TEST(SysDataFolder, SeedGivesThePlayersRegistryBackWhatItLost)
{
    CTestDir temp;
    fs::path installed = temp.Path() / "fizzlo-registry.installed";
    WriteTestFile(installed, kSeedText);
    fs::path data = temp.Path() / "data";
    SSysFolders folders = PlayerFolders(data, installed);
    fs::create_directories(data);
    // ResCount renamed, the second archive's path gone, a volume and a key of the player's own.
    WriteTestFile(folders.registry, std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Game]\n"
                                                "dword \"ResCounX\" 0x00000002\n"
                                                "sz \"1\" \"/mine/gui.arc\"\n"
                                                "dword \"sound_vol\" 0x00000011\n"
                                                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Own]\n"
                                                "dword \"Kept\" 0x00000001\n"));

    std::string error;
    ASSERT_TRUE(SysSeedRegistry(folders, &error)) << error;
    struct Case
    {
        const char16_t* key;
        const char16_t* name;
        std::vector<BYTE> expected;
    };
    const Case cases[] = {
        {u"SOFTWARE\\Game", u"ResCount", Dword(2)},                 // lost: the installed one's
        {u"SOFTWARE\\Game", u"2", RegSzBytes(u"/usr/share/b.arc")}, // lost: the installed one's
        {u"SOFTWARE\\Game", u"1", RegSzBytes(u"/mine/gui.arc")},    // held: the player's
        {u"SOFTWARE\\Game", u"sound_vol", Dword(0x11)},
        {u"SOFTWARE\\Game", u"ResCounX", Dword(2)},
        {u"SOFTWARE\\Other", u"Filter", RegSzBytes(u"1.0")}, // a whole key the player's lacked
        {u"SOFTWARE\\Own", u"Kept", Dword(1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadValue(folders.registry, c.key, c.name), c.expected) << SysUtf16ToUtf8(c.name);

    // Nothing is missing any more: a further seeding leaves the file as it is.
    std::string before = ReadTestText(folders.registry);
    ASSERT_TRUE(SysSeedRegistry(folders, &error)) << error;
    EXPECT_EQ(ReadTestText(folders.registry), before);
}

// Where the data folder has no hard links (vfat, exFAT, many FUSE mounts) the registry is made
// exclusively and written, under the writers' lock, and a registry that another program made meanwhile
// is kept with what it holds.
TEST(SysDataFolder, SeedWithoutHardLinksWritesTheRegistryWhole)
{
    CTestDir temp;
    fs::path installed = temp.Path() / "fizzlo-registry.installed";
    WriteTestFile(installed, kSeedText);

    for (bool madeMeanwhile : {false, true})
    {
        SCOPED_TRACE(madeMeanwhile ? "made meanwhile" : "no links");
        fs::path data = temp.Path() / (madeMeanwhile ? "meanwhile" : "nolinks");
        SSysFolders folders = PlayerFolders(data, installed);
        g_bMadeMeanwhile = madeMeanwhile;
        g_bLockHeld = false;
        SysSetLinkHook(NoHardLinks);
        std::string error;
        bool seeded = SysSeedRegistry(folders, &error);
        SysSetLinkHook(nullptr);
        ASSERT_TRUE(seeded) << error;
        EXPECT_TRUE(g_bLockHeld);
        if (madeMeanwhile)
        {
            // Kept, with the values the seed has and it lacked added.
            EXPECT_EQ(ReadValue(folders.registry, u"SOFTWARE\\Game", u"ResCount"), Dword(7));
            EXPECT_EQ(ReadValue(folders.registry, u"SOFTWARE\\Game", u"2"), RegSzBytes(u"/usr/share/b.arc"));
        }
        else
        {
            EXPECT_EQ(ReadTestText(folders.registry), kSeedText);
        }
        EXPECT_EQ(TestFolderNames(data),
                  (std::vector<std::string>{"fizzlo-registry.txt", "fizzlo-registry.txt.lock"}));
    }

    // Programs seeding at once, each finding a whole registry when its seeding ends.
    for (int round = 0; round < 10; ++round)
    {
        fs::path data = temp.Path() / ("race" + std::to_string(round));
        SSysFolders folders = PlayerFolders(data, installed);
        g_bMadeMeanwhile = false;
        SysSetLinkHook(NoHardLinks);
        std::vector<pid_t> children;
        for (int i = 0; i < 4; ++i)
            children.push_back(ForkChild([&] {
                std::string error;
                return SysSeedRegistry(folders, &error) && ReadTestText(folders.registry) == kSeedText ? 0
                                                                                                       : 1;
            }));
        SysSetLinkHook(nullptr);
        for (pid_t child : children)
            EXPECT_EQ(WaitChild(child), 0) << "round " << round;
        EXPECT_EQ(ReadTestText(folders.registry), kSeedText);
    }
}

TEST(SysDataFolder, SeedFailuresSayWhy)
{
    CTestDir temp;
    fs::path installed = temp.Path() / "fizzlo-registry.installed";
    WriteTestFile(installed, std::string("[x]\n"));
    fs::path blocker = temp.Path() / "afile";
    WriteTestFile(blocker, std::string("x"));

    struct Case
    {
        SSysFolders folders;
        const char* says;
    };
    const Case cases[] = {
        // A file where a folder should be.
        {{(blocker / "fizzlo/fizzlo-registry.txt").string(), (blocker / "fizzlo/").string(),
          installed.string()},
         "cannot make the folder"},
        // No home known.
        {{"", "", installed.string()}, "XDG_DATA_HOME nor HOME"},
        // The installed registry went away.
        {{(temp.Path() / "d/fizzlo-registry.txt").string(), (temp.Path() / "d/").string(),
          (temp.Path() / "gone").string()},
         "cannot read"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(SysSeedRegistry(c.folders, &error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    EXPECT_FALSE(fs::exists(temp.Path() / "d/fizzlo-registry.txt"));
    EXPECT_TRUE(fs::is_regular_file(blocker));

    // A program in its build folder has nothing to make.
    std::string error;
    EXPECT_TRUE(SysSeedRegistry(SSysFolders{(temp.Path() / "r.txt").string(), temp.Path().string() + "/", ""},
                                &error));
    EXPECT_FALSE(fs::exists(temp.Path() / "r.txt"));
}

// The temporaries that saves cut short left beside the game's files go at the start; every other file
// stays, whatever its name.
TEST(SysDataFolder, LeftoverTemporariesOfTheGameGoOthersStay)
{
    CTestDir temp;
    fs::path state = temp.Path() / "state";
    fs::create_directories(state / "folder.ino.tmp");
    fs::create_directories(temp.Path() / "elsewhere");
    WriteTestFile(temp.Path() / "elsewhere/target", std::string("t"));
    fs::create_symlink(temp.Path() / "elsewhere/target", state / "linked.ino.tmp");
    const std::vector<std::string> gone = {"gamestate.ino.tmp", "hscores_classic.ino.tmp",
                                           "main_menu.ino.tmp", "HighScores.sco.tmp"};
    const std::vector<std::string> kept = {"gamestate.ino",
                                           "notes.tmp",
                                           "HighScores.tmp",
                                           "x.sco.tmp",
                                           "gamestate.ino.tmp.tmp",
                                           "gamestate.ino.unreadable",
                                           "ino.tmp"};
    for (const std::string& name : gone)
        WriteTestFile(state / name, std::string("half"));
    for (const std::string& name : kept)
        WriteTestFile(state / name, std::string("mine"));

    SysRemoveLeftoverTemporaries(state.string() + "/", {"gamestate.ino", "hscores_classic.ino",
                                                        "main_menu.ino", "HighScores.sco", "linked.ino"});
    for (const std::string& name : gone)
        EXPECT_FALSE(fs::exists(fs::symlink_status(state / name))) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(ReadTestText(state / name), "mine") << name;
    // A folder stays; a link goes as a link, its target stays.
    EXPECT_TRUE(fs::is_directory(state / "folder.ino.tmp"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(state / "linked.ino.tmp")));
    EXPECT_EQ(ReadTestText(temp.Path() / "elsewhere/target"), "t");

    // The registry's: its writers' temporary beside its own name and the seed's. Beside the file a
    // link names, a file of that name may be someone else's and stays.
    fs::path registry = temp.Path() / "elsewhere/registry.txt";
    WriteTestFile(registry, kSeedText);
    fs::create_symlink(registry, state / "registry.txt");
    const std::vector<fs::path> registryGone = {state / "registry.txt.tmp", state / "registry.txt.seed.123"};
    const std::vector<fs::path> registryKept = {temp.Path() / "elsewhere/registry.txt.tmp",
                                                state / "registry.txt.seed.x1", state / "registry.txt.seed.",
                                                state / "other.txt.seed.1"};
    for (const fs::path& path : registryGone)
        WriteTestFile(path, std::string("half"));
    for (const fs::path& path : registryKept)
        WriteTestFile(path, std::string("mine"));
    SysRemoveRegistryLeftovers((state / "registry.txt").string());
    for (const fs::path& path : registryGone)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const fs::path& path : registryKept)
        EXPECT_EQ(ReadTestText(path), "mine") << path;
    EXPECT_EQ(ReadTestText(registry), kSeedText);
    // A link at the temporary's name goes as a link.
    fs::create_symlink(registry, state / "registry.txt.tmp");
    SysRemoveRegistryLeftovers((state / "registry.txt").string());
    EXPECT_FALSE(fs::exists(fs::symlink_status(state / "registry.txt.tmp")));
    EXPECT_EQ(ReadTestText(registry), kSeedText);
    EXPECT_EQ(TestFolderNames(temp.Path() / "elsewhere"),
              (std::vector<std::string>{"registry.txt", "registry.txt.tmp", "target"}));
}

// A registry that is a link to a file elsewhere keeps its copies beside its own name, in the player's
// folder: the file as it was before the installed list is taken (".old"), and one with lines that
// cannot be read (".unreadable"). Nothing is made beside the file the link names, and a file there
// with such a name stays as it is.
TEST(SysDataFolder, CopiesOfALinkedRegistryAreKeptInItsFolder)
{
    CTestDir temp;
    const fs::path elsewhere = temp.Path() / "elsewhere";
    const fs::path data = temp.Path() / "data";
    fs::create_directories(elsewhere);
    fs::create_directories(data);
    const std::string archive = (temp.Path() / "gui.arc").string();
    WriteTestFile(archive, std::string("archive"));
    fs::path installed = temp.Path() / "fizzlo-registry.installed";
    WriteTestFile(installed,
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Game]\ndword \"ResCount\" 0x00000001\nsz \"1\" \"" +
                      archive + "\"\n");
    SSysFolders folders = PlayerFolders(data, installed);
    const std::string players = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Game]\ndword \"ResCount\" 0x00000001\n"
                                "sz \"1\" \"/gone/gui.arc\"\nnot a line\n";
    WriteTestFile(elsewhere / "mine.txt", players);
    for (const char* name : {"mine.txt.old", "mine.txt.unreadable"})
        WriteTestFile(elsewhere / name, std::string("the player's own"));
    fs::create_symlink(elsewhere / "mine.txt", folders.registry);

    testing::internal::CaptureStderr();
    std::string error;
    EXPECT_TRUE(SysSeedRegistry(folders, &error)) << error;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is kept as " + folders.registry + ".unreadable\n"), std::string::npos) << err;
    EXPECT_NE(err.find("is kept as " + folders.registry + ".old\n"), std::string::npos) << err;
    EXPECT_EQ(ReadTestText(folders.registry + ".unreadable"), players);
    EXPECT_EQ(ReadTestText(folders.registry + ".old"), players);
    EXPECT_TRUE(fs::is_symlink(folders.registry));
    EXPECT_EQ(ReadValue(folders.registry, u"SOFTWARE\\Game", u"1"),
              RegSzBytes(SysUtf8ToUtf16(archive.c_str())));
    EXPECT_EQ(TestFolderNames(elsewhere),
              (std::vector<std::string>{"mine.txt", "mine.txt.old", "mine.txt.unreadable"}));
    for (const char* name : {"mine.txt.old", "mine.txt.unreadable"})
        EXPECT_EQ(ReadTestText(elsewhere / name), "the player's own") << name;
}

// The leftovers of the registry's writers are removed only under their lock: a write in progress keeps
// its temporary file.
TEST(SysDataFolder, RegistryLeftoversWaitForTheWritersLock)
{
    CTestDir temp;
    const std::string registry = (temp.Path() / "registry.txt").string();
    WriteTestFile(registry + ".tmp", std::string("a write in progress"));
    pid_t writer = StartHolder([&] {
        int fd = ::open((registry + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    });
    ASSERT_GT(writer, 0);
    pid_t remover = ForkChild([&] {
        SysRemoveRegistryLeftovers(registry);
        return 0;
    });
    // The remover waits for the writer; once the writer is gone it goes on.
    EXPECT_EQ(WaitChildFor(remover, 1), -2);
    EXPECT_TRUE(fs::exists(registry + ".tmp"));
    KillChild(writer);
    EXPECT_EQ(WaitChild(remover), 0);
    EXPECT_FALSE(fs::exists(registry + ".tmp"));
}

// A build's folder is made once, whole: copies of the files named that are there, made in a folder of
// their own that then takes the build folder's name.
TEST(SysDataFolder, FolderWithCopiesIsMadeOnceAndWhole)
{
    CTestDir temp;
    fs::path source = temp.Path() / "shared";
    fs::create_directories(source);
    WriteTestFile(source / "a.ino", std::string("table a"));
    WriteTestFile(source / "b.sco", std::string("scores"));
    WriteTestFile(source / "left.ino", std::string("not named"));
    const fs::path folder = source / "qvga";
    // What a start cut short left.
    fs::create_directories(source / "qvga.new");
    WriteTestFile(source / "qvga.new/a.ino", std::string("half"));
    WriteTestFile(source / "qvga.new/stray", std::string("x"));

    bool made = false;
    std::string error;
    ASSERT_TRUE(SysMakeFolderWithCopies(folder.string() + "/", source.string() + "/",
                                        {"a.ino", "b.sco", "gone.ino"}, &made, nullptr, nullptr, &error))
        << error;
    EXPECT_TRUE(made);
    EXPECT_EQ(TestFolderNames(folder), (std::vector<std::string>{"a.ino", "b.sco"}));
    EXPECT_EQ(ReadTestText(folder / "a.ino"), "table a");
    EXPECT_EQ(ReadTestText(folder / "b.sco"), "scores");
    EXPECT_FALSE(fs::exists(source / "qvga.new"));
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Made once: what the shared folder holds later is not copied again.
    WriteTestFile(source / "a.ino", std::string("table a, later"));
    ASSERT_TRUE(
        SysMakeFolderWithCopies(folder.string(), source.string(), {"a.ino"}, &made, nullptr, nullptr, &error))
        << error;
    EXPECT_FALSE(made);
    EXPECT_EQ(ReadTestText(folder / "a.ino"), "table a");

    // A file that cannot be copied is named and stays where it is; the others are copied.
    fs::create_directories(source / "unreadable.ino");
    std::vector<std::string> notCopied;
    ASSERT_TRUE(SysMakeFolderWithCopies((source / "other").string(), source.string(),
                                        {"a.ino", "unreadable.ino", "b.sco"}, &made, &notCopied, nullptr,
                                        &error))
        << error;
    EXPECT_TRUE(made);
    EXPECT_EQ(TestFolderNames(source / "other"), (std::vector<std::string>{"a.ino", "b.sco"}));
    ASSERT_EQ(notCopied.size(), 1u);
    EXPECT_NE(notCopied[0].find("cannot copy " + (source / "unreadable.ino").string()), std::string::npos)
        << notCopied[0];
    EXPECT_TRUE(fs::is_directory(source / "unreadable.ino"));
    EXPECT_FALSE(fs::exists(source / "other.new"));

    // A folder that cannot be made leaves nothing behind.
    EXPECT_FALSE(SysMakeFolderWithCopies((source / "missing/deeper").string(), source.string(), {"a.ino"},
                                         &made, nullptr, nullptr, &error));
    EXPECT_NE(error.find("cannot make the folder " + (source / "missing/deeper.new").string()),
              std::string::npos)
        << error;
    EXPECT_FALSE(fs::exists(source / "missing"));
}

// A split cut short by a full disk is finished later. A file that cannot be copied for want of room (a
// quota, an I/O error) goes into the folder as it is at the split, as a second name of the same file,
// which a later call replaces with a copy of its own; what either side writes after the split stays its
// own. A file that cannot be copied for good is left out. Where not even a link can be made, no folder
// is made, and a later call makes it from the files as they are then.
TEST(SysDataFolder, SplitWithoutRoomIsFinishedLater)
{
    CTestDir temp;
    const fs::path source = temp.Path() / "shared";
    const fs::path qvga = source / "qvga";
    const std::vector<std::string> names = {"a.ino", "b.sco", "c.ino", "d.ino", "e.ino"};
    fs::create_directories(source);
    for (const std::string& name : names)
        WriteTestFile(source / name, "shared " + name);
    const std::string from = source.string() + "/";

    g_CopyFaults = {{"a.ino", ENOSPC}, {"b.sco", EDQUOT}, {"c.ino", EIO}, {"d.ino", EACCES}};
    SysSetCopyFaultHook(CopyFault);
    bool made = false;
    std::string error;
    std::vector<std::string> notCopied, linked;
    const bool split =
        SysMakeFolderWithCopies(qvga.string(), source.string(), names, &made, &notCopied, &linked, &error);
    SysSetCopyFaultHook(nullptr);
    ASSERT_TRUE(split) << error;
    EXPECT_TRUE(made);
    EXPECT_EQ(linked, (std::vector<std::string>{"cannot copy " + from + "a.ino: No space left on device",
                                                "cannot copy " + from + "b.sco: Disk quota exceeded",
                                                "cannot copy " + from + "c.ino: Input/output error"}));
    EXPECT_EQ(notCopied, std::vector<std::string>{"cannot copy " + from + "d.ino: Permission denied"});
    EXPECT_EQ(TestFolderNames(qvga), (std::vector<std::string>{"a.ino", "b.sco", "c.ino", "e.ino"}));
    for (const char* name : {"a.ino", "b.sco", "c.ino"})
        EXPECT_TRUE(fs::equivalent(qvga / name, source / name)) << name;
    EXPECT_FALSE(fs::equivalent(qvga / "e.ino", source / "e.ino"));

    // After the split the shared folder's a.ino is written anew, and the QVGA build writes its b.sco.
    ReplaceAsTheGameDoes(source / "a.ino", "later a.ino");
    ReplaceAsTheGameDoes(qvga / "b.sco", "qvga's own b.sco");
    // Room again: what is still linked is copied; nothing else changes.
    notCopied.clear();
    linked.clear();
    ASSERT_TRUE(
        SysMakeFolderWithCopies(qvga.string(), source.string(), names, &made, &notCopied, &linked, &error))
        << error;
    EXPECT_FALSE(made);
    EXPECT_TRUE(notCopied.empty());
    EXPECT_TRUE(linked.empty());
    const std::map<std::string, std::string> kept = {{"a.ino", "shared a.ino"},
                                                     {"b.sco", "qvga's own b.sco"},
                                                     {"c.ino", "shared c.ino"},
                                                     {"e.ino", "shared e.ino"}};
    EXPECT_EQ(TestFolderNames(qvga), (std::vector<std::string>{"a.ino", "b.sco", "c.ino", "e.ino"}));
    for (const auto& [name, text] : kept)
    {
        EXPECT_EQ(ReadTestText(qvga / name), text) << name;
        EXPECT_FALSE(fs::equivalent(qvga / name, source / name)) << name;
    }
    EXPECT_EQ(ReadTestText(source / "a.ino"), "later a.ino");
    EXPECT_EQ(ReadTestText(source / "b.sco"), "shared b.sco");
    EXPECT_EQ(ReadTestText(source / "c.ino"), "shared c.ino");

    // No room and no hard links: no folder and nothing left; a later call makes it.
    const fs::path other = source / "other";
    g_CopyFaults = {{"c.ino", ENOSPC}};
    SysSetCopyFaultHook(CopyFault);
    SysSetLinkHook(NoLinks);
    const bool splitWithoutLinks =
        SysMakeFolderWithCopies(other.string(), source.string(), names, &made, &notCopied, &linked, &error);
    SysSetLinkHook(nullptr);
    SysSetCopyFaultHook(nullptr);
    EXPECT_FALSE(splitWithoutLinks);
    EXPECT_EQ(error, "cannot copy " + from + "c.ino: No space left on device");
    EXPECT_FALSE(fs::exists(fs::symlink_status(other)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(other.string() + ".new")));
    ASSERT_TRUE(
        SysMakeFolderWithCopies(other.string(), source.string(), names, &made, &notCopied, &linked, &error))
        << error;
    EXPECT_TRUE(made);
    EXPECT_EQ(ReadTestText(other / "a.ino"), "later a.ino");
    EXPECT_EQ(ReadTestText(other / "c.ino"), "shared c.ino");
}

// A shared file that is a symbolic link (to a file beside it, to one elsewhere, or through a chain of
// links) and cannot be copied for want of room goes into the folder as a second name of the file it
// points to, a regular file with its bytes, never as a second name of the link; a later call gives it a
// copy of its own. The links and the file they point to stay as they are.
TEST(SysDataFolder, SharedFileThatIsALinkIsSplitAsTheFileItPointsTo)
{
    const struct
    {
        const char* what;
        const char* target;                                     // from the temporary folder
        std::vector<std::pair<const char*, const char*>> links; // in the shared folder: name, its text
    } cases[] = {
        {"a link to a file beside it", "shared/a.real", {{"a.ino", "a.real"}}},
        {"a link to a file elsewhere", "docs/a.ino", {{"a.ino", "@docs/a.ino"}}},
        {"a chain of links", "docs/a.ino", {{"a.ino", "a.step"}, {"a.step", "@docs/a.ino"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTestDir temp;
        const fs::path source = temp.Path() / "shared";
        const fs::path qvga = source / "qvga";
        const fs::path target = temp.Path() / c.target;
        fs::create_directories(source);
        fs::create_directories(target.parent_path());
        WriteTestFile(target, std::string("table a"));
        for (const auto& [name, text] : c.links)
            fs::create_symlink(text[0] == '@' ? temp.Path() / (text + 1) : fs::path(text), source / name);

        g_CopyFaults = {{"a.ino", ENOSPC}};
        SysSetCopyFaultHook(CopyFault);
        bool made = false;
        std::string error;
        std::vector<std::string> notCopied, linked;
        const bool split = SysMakeFolderWithCopies(qvga.string(), source.string(), {"a.ino"}, &made,
                                                   &notCopied, &linked, &error);
        SysSetCopyFaultHook(nullptr);
        EXPECT_TRUE(split) << error;
        if (!split)
            continue;
        EXPECT_TRUE(made);
        EXPECT_EQ(linked.size(), 1u);
        EXPECT_TRUE(notCopied.empty());
        EXPECT_EQ(fs::symlink_status(qvga / "a.ino").type(), fs::file_type::regular);
        EXPECT_EQ(ReadTestText(qvga / "a.ino"), "table a");
        EXPECT_TRUE(fs::equivalent(qvga / "a.ino", target));

        // Room again: a copy of its own.
        ASSERT_TRUE(SysMakeFolderWithCopies(qvga.string(), source.string(), {"a.ino"}, &made, &notCopied,
                                            &linked, &error))
            << error;
        EXPECT_FALSE(made);
        EXPECT_EQ(fs::symlink_status(qvga / "a.ino").type(), fs::file_type::regular);
        EXPECT_EQ(ReadTestText(qvga / "a.ino"), "table a");
        EXPECT_FALSE(fs::equivalent(qvga / "a.ino", target));
        for (const auto& [name, text] : c.links)
            EXPECT_TRUE(fs::is_symlink(source / name)) << name;
        EXPECT_EQ(ReadTestText(target), "table a");
        EXPECT_EQ(fs::hard_link_count(target), 1u);
    }
}

// An install moved to another prefix: the player's registry lists archives that are gone. The list of
// the installed registry is taken in their place (the old file kept beside it once); every other value
// of the player's stays. A list that still works, or an installed list that does not, is left alone.
TEST(SysDataFolder, ArchiveListOfAMovedInstallIsTakenFromTheInstalledRegistry)
{
    CTestDir temp;
    for (const char* archive : {"b/gui.arc", "b/sound.arc", "own/addon.arc"})
    {
        fs::create_directories((temp.Path() / archive).parent_path());
        WriteTestFile(temp.Path() / archive, std::string("archive"));
    }
    const std::string b = temp.Path().string() + "/b/";
    const std::string own = temp.Path().string() + "/own/addon.arc";
    auto list = [](const std::string& count, const std::vector<std::string>& paths) {
        std::string text = "dword \"ResCount\" " + count + "\n";
        for (size_t i = 0; i < paths.size(); ++i)
            text += "sz \"" + std::to_string(i + 1) + "\" \"" + paths[i] + "\"\n";
        return text;
    };
    const std::string installedB = list("0x00000002", {b + "gui.arc", b + "sound.arc"});
    struct Case
    {
        const char* what;
        std::string installedList;
        std::string playersList;
        bool taken;
    };
    const Case cases[] = {
        {"the archives of an old prefix", installedB,
         list("0x00000002", {"/gone/a/gui.arc", "/gone/a/sound.arc"}), true},
        {"one archive gone, more listed", installedB,
         list("0x00000003", {b + "gui.arc", "/gone/a/sound.arc", own}), true},
        {"a count that names only what is gone", installedB, list("0x00000001", {"/gone/a/gui.arc", b + "x"}),
         true},
        {"the player's own archives, all there", installedB,
         list("0x00000003", {b + "gui.arc", b + "sound.arc", own}), false},
        {"the same list", installedB, installedB, false},
        {"the installed archives are gone too", list("0x00000001", {"/gone/b/gui.arc"}),
         list("0x00000001", {"/gone/a/gui.arc"}), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTestDir dir;
        fs::path installed = dir.Path() / "fizzlo-registry.installed";
        WriteTestFile(installed, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Game]\n" + c.installedList +
                                     "dword \"sound_vol\" 0x00000050\n");
        fs::path data = dir.Path() / "data";
        fs::create_directories(data);
        SSysFolders folders = PlayerFolders(data, installed);
        const std::string players = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Game]\n" + c.playersList +
                                    "dword \"sound_vol\" 0x00000011\nsz \"Mine\" \"kept\"\n";
        WriteTestFile(folders.registry, players);

        std::string error;
        ASSERT_TRUE(SysSeedRegistry(folders, &error)) << error;
        CSysRegistryData expected, got;
        expected.Parse("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Game]\n" +
                       (c.taken ? c.installedList : c.playersList) +
                       "dword \"sound_vol\" 0x00000011\nsz \"Mine\" \"kept\"\n");
        got.Parse(ReadTestText(folders.registry));
        EXPECT_EQ(got.Format(), expected.Format());
        EXPECT_EQ(fs::exists(data / "fizzlo-registry.txt.old"), c.taken);
        if (c.taken)
        {
            EXPECT_EQ(ReadTestText(data / "fizzlo-registry.txt.old"), players);
        }
        // Once taken, the list stays: a further start changes nothing and keeps no further copy.
        const std::string after = ReadTestText(folders.registry);
        ASSERT_TRUE(SysSeedRegistry(folders, &error)) << error;
        EXPECT_EQ(ReadTestText(folders.registry), after);
        EXPECT_FALSE(fs::exists(data / "fizzlo-registry.txt.old.2"));
    }
}

// A build's folder is made whatever is in its way, and nothing in the way is followed: anything but a
// folder at its name is kept aside as it is, and a leftover of an earlier start is removed (or put
// aside when it cannot be). Nothing outside the shared folder changes.
TEST(SysDataFolder, WhatIsInTheBuildFoldersWayIsNeverFollowed)
{
    CHangWatchdog watchdog("making the build folder with a pipe in its way");
    struct Case
    {
        const char* what;
        const char* name; // "qvga" or "qvga.new"
        void (*plant)(const fs::path& at, const fs::path& outside, const fs::path& shared);
        const char* why; // kept aside as "NAME.unreadable" for this reason; null: removed
    };
    const Case cases[] = {
        {"a file at the folder", "qvga",
         [](const fs::path& at, const fs::path&, const fs::path&) { WriteTestFile(at, std::string("x")); },
         "it is a file"},
        {"a pipe at the folder", "qvga",
         [](const fs::path& at, const fs::path&, const fs::path&) {
             ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
         },
         "it is a pipe"},
        {"a dangling link at the folder", "qvga",
         [](const fs::path& at, const fs::path& outside, const fs::path&) {
             fs::create_symlink(outside / "none", at);
         },
         "it is a link"},
        {"a link to a file at the folder", "qvga",
         [](const fs::path& at, const fs::path& outside, const fs::path&) {
             fs::create_symlink(outside / "doc.txt", at);
         },
         "it is a link"},
        {"a link to another folder at the folder", "qvga",
         [](const fs::path& at, const fs::path& outside, const fs::path&) {
             fs::create_symlink(outside, at);
         },
         "it is a link"},
        {"a file left as the new folder", "qvga.new",
         [](const fs::path& at, const fs::path&, const fs::path&) { WriteTestFile(at, std::string("x")); },
         nullptr},
        {"a link to another folder left as the new folder", "qvga.new",
         [](const fs::path& at, const fs::path& outside, const fs::path&) {
             fs::create_symlink(outside, at);
         },
         nullptr},
        {"a link to the shared folder left as the new folder", "qvga.new",
         [](const fs::path& at, const fs::path&, const fs::path&) { fs::create_symlink(".", at); }, nullptr},
        {"a new folder holding links", "qvga.new",
         [](const fs::path& at, const fs::path& outside, const fs::path&) {
             fs::create_directories(at);
             fs::create_symlink(outside / "doc.txt", at / "a.ino");
             fs::create_symlink(outside, at / "b.sco");
         },
         nullptr},
        {"a new folder that cannot be emptied", "qvga.new",
         [](const fs::path& at, const fs::path& outside, const fs::path&) {
             fs::create_directories(at / "deeper");
             fs::create_symlink(outside / "doc.txt", at / "deeper/link");
         },
         "it is left from an earlier start"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTestDir temp;
        fs::path shared = temp.Path() / "shared";
        fs::path outside = temp.Path() / "docs";
        fs::create_directories(shared);
        fs::create_directories(outside);
        WriteTestFile(outside / "doc.txt", std::string("the player's letter"));
        WriteTestFile(outside / "a.ino", std::string("another program's file"));
        WriteTestFile(shared / "a.ino", std::string("table a"));
        WriteTestFile(shared / "b.sco", std::string("scores"));
        WriteTestFile(shared / "fizzlo-registry.txt", std::string("registry"));
        const fs::path at = shared / c.name;
        c.plant(at, outside, shared);
        const fs::file_type planted = fs::symlink_status(at).type();

        bool made = false;
        std::string error;
        std::vector<std::string> notCopied;
        testing::internal::CaptureStderr();
        const bool ok = SysMakeFolderWithCopies((shared / "qvga").string(), shared.string(),
                                                {"a.ino", "b.sco"}, &made, &notCopied, nullptr, &error);
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ok) << error;
        EXPECT_TRUE(made);
        EXPECT_TRUE(notCopied.empty());
        EXPECT_EQ(fs::symlink_status(shared / "qvga").type(), fs::file_type::directory);
        EXPECT_EQ(ReadTestText(shared / "qvga/a.ino"), "table a");
        EXPECT_EQ(ReadTestText(shared / "qvga/b.sco"), "scores");
        EXPECT_FALSE(fs::exists(fs::symlink_status(shared / "qvga.new")));
        const fs::path aside = shared / (std::string(c.name) + ".unreadable");
        if (c.why)
        {
            EXPECT_EQ(fs::symlink_status(aside).type(), planted);
            EXPECT_EQ(told,
                      at.string() + " is in the way (" + c.why + "); it is kept as " + aside.string() + "\n");
        }
        else
        {
            EXPECT_FALSE(fs::exists(fs::symlink_status(aside)));
            EXPECT_EQ(told, at.string() + " was left by a start that was cut short; it is removed\n");
        }
        // Outside, and the shared files themselves, nothing changed.
        EXPECT_EQ(TestFolderNames(outside), (std::vector<std::string>{"a.ino", "doc.txt"}));
        EXPECT_EQ(ReadTestText(outside / "doc.txt"), "the player's letter");
        EXPECT_EQ(ReadTestText(outside / "a.ino"), "another program's file");
        EXPECT_EQ(ReadTestText(shared / "a.ino"), "table a");
        EXPECT_EQ(ReadTestText(shared / "fizzlo-registry.txt"), "registry");
    }
}

// A start of an installed game on an account that has no data folder yet makes it, private, with the
// instance lock in it, also when FIZZLO_PROGRAM_DIR keeps the game's files elsewhere (in that folder,
// which is used as it is); a registry that FIZZLO_REGISTRY names keeps the lock beside it, and then
// nothing is made in the home. A missing or read-only home says so, with or without the variable, and
// nothing is made. The program that starts as the game does is laid out as installed, and run as an
// ordinary user.
TEST(SysDataFolder, StartOnANewAccountMakesTheDataFolderOfTheLock)
{
    CTestDir temp;
    fs::permissions(temp.Path(), fs::perms(0755));
    const fs::path bin = temp.Path() / "prefix/bin";
    const fs::path share = temp.Path() / "prefix/share/fizzlo";
    fs::create_directories(bin);
    fs::create_directories(share);
    const char* binary = std::getenv("FZ_BINARY_DIR");
    ASSERT_NE(binary, nullptr);
    fs::copy_file(fs::path(binary) / "tests/fz_test_start", bin / "fz_test_start");
    WriteTestFile(share / SYS_INSTALLED_REGISTRY_NAME, kSeedText);
    for (fs::path folder = share; folder != temp.Path(); folder = folder.parent_path())
        fs::permissions(folder, fs::perms(0755));
    fs::permissions(bin, fs::perms(0755));
    const uid_t player = PlayerUid();

    enum EHome
    {
        New,      // a home with nothing in it
        Missing,  // no home, in a folder the player may write in
        ReadOnly, // a home the player may not write in
        Xdg,      // a home, and XDG_DATA_HOME naming a missing folder
    };
    struct Case
    {
        const char* what;
        EHome home;
        bool programDir;   // FIZZLO_PROGRAM_DIR names a folder of the player's own
        bool registry;     // FIZZLO_REGISTRY names a registry in a folder of the player's own
        const char* error; // the line told, with %H for the home, or null: the start goes on
    };
    const Case cases[] = {
        {"a new account", New, false, false, nullptr},
        {"a new account with FIZZLO_PROGRAM_DIR", New, true, false, nullptr},
        {"a new account with both folders named", New, true, true, nullptr},
        {"a new account with the registry named", New, false, true, nullptr},
        {"XDG_DATA_HOME with FIZZLO_PROGRAM_DIR", Xdg, true, false, nullptr},
        {"a missing home", Missing, false, false,
         "cannot make the folder %H/.local/share/fizzlo in the home %H: No such file or directory"},
        {"a missing home with FIZZLO_PROGRAM_DIR", Missing, true, false,
         "cannot make the folder %H/.local/share/fizzlo in the home %H: No such file or directory"},
        {"a read-only home", ReadOnly, false, false, "cannot make the folder %H/.local: Permission denied"},
        {"a read-only home with FIZZLO_PROGRAM_DIR", ReadOnly, true, false,
         "cannot make the folder %H/.local: Permission denied"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Folders of the player's own: the one above the home, the home, the game's files, the registry's.
        const fs::path account = temp.Path() / ("account" + std::to_string(++n));
        const fs::path home = account / "home";
        const fs::path files = account / "files";
        const fs::path named = account / "named";
        const fs::path xdg = account / "xdg/data";
        for (const fs::path& folder : {account, files, named})
            fs::create_directories(folder);
        if (c.home != Missing)
            fs::create_directories(home);
        for (const fs::path& folder : {account, files, named, home})
        {
            if (!fs::exists(folder))
                continue;
            ASSERT_EQ(::chown(folder.c_str(), player, player), 0);
            fs::permissions(folder, fs::perms(c.home == ReadOnly && folder == home ? 0555 : 0755));
        }
        const fs::path data = c.home == Xdg ? xdg / "fizzlo" : home / ".local/share/fizzlo";
        std::vector<std::string> env = {"HOME=" + home.string()};
        if (c.home == Xdg)
            env.push_back("XDG_DATA_HOME=" + xdg.string());
        if (c.programDir)
            env.push_back("FIZZLO_PROGRAM_DIR=" + files.string());
        if (c.registry)
            env.push_back("FIZZLO_REGISTRY=" + (named / "registry.txt").string());
        const std::vector<std::string> homeBefore = TestFolderNames(account);

        std::string output;
        const int status = RunProgramAsPlayer(bin / "fz_test_start", env, &output);

        if (c.error)
        {
            std::string error = c.error;
            for (size_t at; (at = error.find("%H")) != std::string::npos;)
                error.replace(at, 2, home.string());
            EXPECT_EQ(status, 1);
            EXPECT_EQ(output, error + "\n");
            EXPECT_EQ(TestFolderNames(account), homeBefore);
            EXPECT_TRUE(!fs::exists(home) || fs::is_empty(home));
        }
        else
        {
            const fs::path lockFolder = c.registry ? named : data;
            const fs::path state = c.programDir ? files : data;
            EXPECT_EQ(status, 0);
            EXPECT_EQ(output, (lockFolder / "fizzlo-start.lock").string() + "\n" + state.string() + "/\n");
            EXPECT_EQ(fs::symlink_status(lockFolder / "fizzlo-start.lock").type(), fs::file_type::regular);
            if (c.registry && c.programDir)
            {
                // Neither the registry nor the game's files are kept in the home: nothing is made there.
                EXPECT_EQ(TestFolderNames(home), std::vector<std::string>{});
            }
            else
            {
                // Each folder made is private; the home, or the folder above XDG_DATA_HOME's, keeps its own.
                const fs::path top = c.home == Xdg ? account : home;
                for (fs::path made = data; made != top; made = made.parent_path())
                    EXPECT_EQ(ModeOf(made), 0700) << made;
                EXPECT_EQ(ModeOf(top), 0755);
            }
            // The folder of the game's files is taken as it is; nothing is written there yet.
            EXPECT_EQ(TestFolderNames(files), std::vector<std::string>{});
            if (!c.registry)
            {
                EXPECT_EQ(TestFolderNames(named), std::vector<std::string>{});
            }
        }
    }
}
