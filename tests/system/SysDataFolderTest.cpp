#include "platform/system/SysDataFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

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

    // Without HOME the user database names the home.
    struct passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    std::string home = entry->pw_dir;
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    std::string expected = (home == "/" ? "" : home) + "/.local/share/fizzlo";
    EXPECT_EQ(SysUserDataFolder(nullptr, nullptr), expected);
    EXPECT_EQ(SysUserDataFolder(nullptr, ""), expected);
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

TEST(SysDataFolder, SeedCopiesTheInstalledRegistryOnceIntoAPrivateFolder)
{
    CTestDir temp;
    fs::path installed = temp.Path() / "share/fizzlo-registry.installed";
    fs::create_directories(installed.parent_path());
    const std::string seedText = "[HKEY_LOCAL_MACHINE\\Game]\nstring \"1\" \"/usr/share/fizzlo/a.arc\"\n";
    WriteTestFile(installed, seedText);
    fs::path data = temp.Path() / "home/.local/share/fizzlo";
    SSysFolders folders{(data / "fizzlo-registry.txt").string(), data.string() + "/", installed.string()};

    std::string error;
    ASSERT_TRUE(SysSeedRegistry(folders, &error)) << error;
    EXPECT_EQ(ReadTestFile(folders.registry), std::vector<BYTE>(seedText.begin(), seedText.end()));
    for (const fs::path& made : {temp.Path() / "home/.local", temp.Path() / "home/.local/share", data})
    {
        struct stat st;
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    // Only the registry is left in the folder: no temporary file.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(data))
        ++entries;
    EXPECT_EQ(entries, 1u);

    // The player's registry, once there, is the one kept.
    WriteTestFile(folders.registry, std::string("[mine]\n"));
    ASSERT_TRUE(SysSeedRegistry(folders, &error)) << error;
    EXPECT_EQ(ReadTestFile(folders.registry), (std::vector<BYTE>{'[', 'm', 'i', 'n', 'e', ']', '\n'}));
    // The installed registry is only read.
    EXPECT_EQ(ReadTestFile(installed), std::vector<BYTE>(seedText.begin(), seedText.end()));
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
