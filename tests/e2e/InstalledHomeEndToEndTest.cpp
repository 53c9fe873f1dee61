// An installed game, run by a player whose home is missing.
#include "platform/system/SysDataFolder.h"
#include "tests/support/CProgramLayout.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A home that is missing, in a folder the player may write in, is never made: each build says so in one
// line that names the folder and the reason, and ends with status 1, having made nothing.
TEST(InstalledHomeEndToEnd, MissingHomeIsToldAndNothingIsMade)
{
    CProgramLayout layout({"fizzlo", "fizzlo_qvga"});
    WriteTestFile(layout.Share() / SYS_INSTALLED_REGISTRY_NAME,
                  std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velkoworks\\Fizzlo VGA SA]\n"));
    const fs::path parent = layout.Root() / "x";
    const fs::path home = parent / "missing";
    fs::create_directories(parent);
    for (const char* program : {"fizzlo", "fizzlo_qvga"})
    {
        SCOPED_TRACE(program);
        std::string err;
        EXPECT_EQ(layout.Run(program, {}, {"HOME=" + home.string(), "FIZZLO_VIDEO=null", "FIZZLO_AUDIO=null"},
                             &err),
                  1);
        EXPECT_EQ(err, "cannot make the folder " + (home / ".local/share/fizzlo").string() + " in the home " +
                           home.string() + ": No such file or directory\n");
        EXPECT_EQ(TestFolderNames(parent), std::vector<std::string>{});
        EXPECT_EQ(TestFolderNames(layout.Bin()), (std::vector<std::string>{"fizzlo", "fizzlo_qvga"}));
        EXPECT_EQ(TestFolderNames(layout.Share()), std::vector<std::string>{SYS_INSTALLED_REGISTRY_NAME});
    }
}
