// The keeper reads the game's registry as it is, where the game has it (beside the programs, or in the
// player's data folder of an installed game), and writes nothing but the full-screen counter.
#include "core/settings/KeeperNames.h"
#include "platform/system/CSysFileRegistry.h"
#include "platform/system/CSysRegistryData.h"
#include "platform/system/SysDataFolder.h"
#include "platform/system/SysText.h"
#include "tests/support/CProgramLayout.h"
#include "tests/support/RegistryTestEnv.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const std::string kServiceKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velkoworks\\LumbraeService\\Settings]\n";
const std::string kGameKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velkoworks\\Fizzlo VGA SA]\n";

// The archive list of a removed install, the volumes, and (when damaged) a line that cannot be read.
std::string PlayersRegistry(bool damaged, const char* counter)
{
    std::string text = kGameKey + "dword \"ResCount\" 0x00000001\n"
                                  "sz \"1\" \"/gone/share/fizzlo/gui.arc\"\n"
                                  "dword \"sound_vol\" 0x00000011\n";
    if (damaged)
        text += "this line cannot be read\n";
    if (counter)
        text += kServiceKey + "dword \"propFSGameActive\" " + counter + "\n";
    return text;
}

// What a folder holds, each entry by its path: its kind, and the inode and bytes of a regular file.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    {
        std::string& entry = entries[fs::relative(e.path(), root).string()];
        struct stat st = {};
        ::lstat(e.path().c_str(), &st);
        if (S_ISREG(st.st_mode))
        {
            // A program is told by its hash, so that a failure stays readable.
            const std::string text = ReadTestText(e.path());
            entry = "file " + std::to_string(st.st_ino) + ": " +
                    (text.size() <= 4096 ? text : std::to_string(std::hash<std::string>()(text)));
        }
        else
            entry = S_ISDIR(st.st_mode) ? "folder" : "other";
    }
    return entries;
}

enum class ELayout
{
    BuildFolder, // the registry beside the keeper
    Installed,   // the installed registry in the prefix, the player's in the data folder
};

// A keeper in a layout of its own.
class CKeeperLayout
{
public:
    explicit CKeeperLayout(ELayout layout) : m_programs({"fsguard"}), m_layout(layout)
    {
        if (layout == ELayout::Installed)
        {
            // Archives that are there, and values the player's registry lacks.
            const fs::path share = m_programs.Share();
            WriteTestFile(share / "gui.arc", std::string("archive"));
            WriteTestFile(share / SYS_INSTALLED_REGISTRY_NAME,
                          kGameKey + "dword \"ResCount\" 0x00000001\nsz \"1\" \"" +
                              (share / "gui.arc").string() +
                              "\"\ndword \"music_vol\" 0x00000040\nsz \"ResVersion\" \"1.0\"\n");
            fs::create_directories(Root() / "home");
        }
    }

    const fs::path& Root() const { return m_programs.Root(); }
    fs::path Registry() const
    {
        return m_layout == ELayout::Installed ? Root() / "data/fizzlo" / SYS_REGISTRY_NAME
                                              : m_programs.Bin() / SYS_REGISTRY_NAME;
    }
    void WriteRegistry(const std::string& text) const
    {
        fs::create_directories(Registry().parent_path());
        WriteTestFile(Registry(), text);
    }
    // The keeper run by itself, for a window class that no window has.
    int Run() const
    {
        return m_programs.Run(
            "fsguard", {"NoSuchWindowClass"},
            {"HOME=" + (Root() / "home").string(), "XDG_DATA_HOME=" + (Root() / "data").string()});
    }

private:
    CProgramLayout m_programs;
    ELayout m_layout;
};

// The text form of one key of a registry text, alone; empty when it is missing.
std::string KeyText(const std::string& text, const std::string& key)
{
    CSysRegistryData data, alone;
    data.Parse(text);
    SSysRegKey* k = data.FindKey(key);
    if (!k)
        return std::string();
    SSysRegKey& copy = alone.AddKey(k->path);
    for (const SSysRegValue& v : k->values)
        CSysRegistryData::SetValue(copy, v.name, v.type, v.data.data(), v.data.size());
    return alone.Format();
}
} // namespace

// Run by itself on a registry that the game's start would seed, repair and move (a line that cannot be
// read, the archive list of a removed install, values the installed registry has and it lacks), or
// with no counter or no key of the keeper's at all, or with no registry or data folder yet, the keeper
// writes nothing: every file stays byte for byte, and nothing is made.
TEST(FsGuardRegistry, KeeperRunByItselfWritesNothing)
{
    struct Case
    {
        const char* what;
        ELayout layout;
        const char* registry; // null: none
    };
    const std::string damaged = PlayersRegistry(true, nullptr);
    const std::string counterZero = PlayersRegistry(true, "0x00000000");
    const std::string clean = PlayersRegistry(false, nullptr);
    const Case cases[] = {
        {"build folder, damaged, no keeper's key", ELayout::BuildFolder, damaged.c_str()},
        {"build folder, damaged, counter 0", ELayout::BuildFolder, counterZero.c_str()},
        {"installed, damaged and moved, no keeper's key", ELayout::Installed, damaged.c_str()},
        {"installed, damaged and moved, counter 0", ELayout::Installed, counterZero.c_str()},
        {"installed, moved, lacking installed values", ELayout::Installed, clean.c_str()},
        {"installed, no data folder", ELayout::Installed, nullptr},
        {"build folder, no registry", ELayout::BuildFolder, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CKeeperLayout layout(c.layout);
        if (c.registry)
            layout.WriteRegistry(c.registry);
        const auto before = Snapshot(layout.Root());

        ASSERT_EQ(layout.Run(), 0);
        EXPECT_EQ(Snapshot(layout.Root()), before);
    }
}

// With the counter raised and no window over the whole screen, the keeper sets the counter to 0 and
// gives the taskbar back; the player's values stay as they were, and nothing is seeded, repaired, moved
// or kept aside. A line that cannot be read, which that write drops, is kept first. The keeper makes no
// window folder: without one (or with a link at its name) it does without its short-lived window; in
// one that is there, it makes that window for the shell's call and removes it again.
TEST(FsGuardRegistry, KeeperWritesOnlyTheCounter)
{
    enum class EWindows
    {
        None,   // no window folder beside the registry
        Folder, // the game's window folder, with no window in it
        Link,   // a link at the folder's name to a folder elsewhere
    };
    struct Case
    {
        const char* what;
        ELayout layout;
        bool damaged;
        EWindows windows;
    };
    const Case cases[] = {
        {"build folder", ELayout::BuildFolder, false, EWindows::None},
        {"installed, moved", ELayout::Installed, false, EWindows::None},
        {"installed, moved and damaged", ELayout::Installed, true, EWindows::None},
        {"build folder, window folder there", ELayout::BuildFolder, false, EWindows::Folder},
        {"installed, moved, window folder there", ELayout::Installed, false, EWindows::Folder},
        {"build folder, a link at the window folder's name", ELayout::BuildFolder, false, EWindows::Link},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CKeeperLayout layout(c.layout);
        const std::string before = PlayersRegistry(c.damaged, "0x00000003");
        layout.WriteRegistry(before);
        const fs::path folder = layout.Registry().parent_path();
        const fs::path windows = folder / (std::string(SYS_REGISTRY_NAME) + ".windows");
        const fs::path elsewhere = layout.Root() / "elsewhere";
        if (c.windows == EWindows::Folder)
            fs::create_directory(windows);
        if (c.windows == EWindows::Link)
        {
            fs::create_directory(elsewhere);
            fs::create_directory_symlink(elsewhere, windows);
        }

        ASSERT_EQ(layout.Run(), 0);
        const std::string after = ReadTestText(layout.Registry());
        const std::string service = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Velkoworks\\LumbraeService\\Settings";
        EXPECT_EQ(RegistryTextValue(after, service, "propFSGameActive"), (std::vector<BYTE>{0, 0, 0, 0}));
        // The player's values as they were, the installed ones not added.
        const std::string game = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Velkoworks\\Fizzlo VGA SA";
        EXPECT_NE(KeyText(before, game), "");
        EXPECT_EQ(KeyText(after, game), KeyText(before, game));
        // The shell shows the taskbar again.
        const std::string system = "HKEY_LOCAL_MACHINE\\Fizzlo\\System";
        EXPECT_EQ(RegistryTextValue(after, system, "TaskbarShown"), (std::vector<BYTE>{1, 0, 0, 0}));

        // Beside the registry only the writers' lock, the window folder when it was there, and a copy of
        // the lines that the write dropped.
        std::vector<std::string> names = {SYS_REGISTRY_NAME, std::string(SYS_REGISTRY_NAME) + ".lock"};
        if (c.windows != EWindows::None)
            names.push_back(windows.filename().string());
        if (c.layout == ELayout::BuildFolder)
            names.push_back("fsguard");
        if (c.damaged)
            names.push_back(std::string(SYS_REGISTRY_NAME) + ".unreadable");
        std::sort(names.begin(), names.end());
        EXPECT_EQ(TestFolderNames(folder), names);
        if (c.damaged)
        {
            EXPECT_EQ(ReadTestText(folder / (std::string(SYS_REGISTRY_NAME) + ".unreadable")), before);
        }
        if (c.windows == EWindows::Folder)
        {
            // The shell's call went through the keeper's window, which is gone with it: the folder
            // keeps only its lock.
            EXPECT_EQ(RegistryTextValue(after, system, "FullScreenFlags"),
                      (std::vector<BYTE>{0x15, 0, 0, 0}));
            EXPECT_EQ(TestFolderNames(windows), std::vector<std::string>{".lock"});
        }
        if (c.windows == EWindows::Link)
        {
            // The link stays a link, and nothing goes into the folder it names.
            EXPECT_TRUE(fs::is_symlink(windows));
            EXPECT_TRUE(fs::is_empty(elsewhere));
        }
    }
}
