// Writes of the registry file that fail: each is told in one line on stderr naming the file and the
// reason, and leaves the file as it was; a registry that is a link to something other than a regular
// file is never written.
#include "platform/system/CSysFileRegistry.h"
#include "platform/system/SysFile.h"
#include "tests/support/CHangWatchdog.h"
#include "tests/support/CNotRegularFiles.h"
#include "tests/support/PlantedThings.h"
#include "tests/support/RegistryTestEnv.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const BYTE kSeven[] = {7, 0, 0, 0};

// Creates the key and sets a value in it: the first result that is not SYSREG_OK, and stderr.
LONG WriteValue(CSysFileRegistry& registry, std::string* err)
{
    testing::internal::CaptureStderr();
    HKEY key = 0;
    LONG rc = registry.CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\Game", &key, nullptr);
    if (rc == SYSREG_OK)
    {
        rc = registry.SetValue(key, u"v", REG_DWORD, kSeven, sizeof kSeven);
        registry.CloseKey(key);
    }
    *err = testing::internal::GetCapturedStderr();
    return rc;
}
} // namespace

TEST(FileRegistryWrite, FailedWriteSaysWhichFileAndWhyAndKeepsIt)
{
    static int s_nError = 0;
    static SSysFileOps full = SysDefaultFileOps();
    full.pfnWrite = [](SYSFILE file, const void* buffer, size_t count) -> int64_t {
        SysDefaultFileOps().pfnWrite(file, buffer, count / 2);
        errno = s_nError;
        return -1;
    };
    static SSysFileOps noRename = SysDefaultFileOps();
    noRename.pfnRename = [](const char*, const char*) {
        errno = s_nError;
        return false;
    };
    struct Case
    {
        const char* what;
        const SSysFileOps* ops;
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {"disk full", &full, ENOSPC, "No space left on device"},
        {"read-only folder", &noRename, EROFS, "Read-only file system"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTempRegistryDir dir("regwritefail");
        const std::string old = "# Fizzlo registry\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game]\n";
        WriteTestFile(dir.RegistryPath(), old);
        CSysFileRegistry registry(dir.RegistryPath());
        s_nError = c.error;
        SysSetFileOps(c.ops);
        std::string err;
        EXPECT_EQ(WriteValue(registry, &err), SYSREG_IO_ERROR);
        SysSetFileOps(nullptr);
        EXPECT_EQ(err, "could not save " + dir.RegistryPath() + ": " + c.reason + "\n");
        EXPECT_EQ(dir.ReadRegistryText(), old);
        EXPECT_EQ(TestFolderNames(dir.Dir()),
                  (std::vector<std::string>{"registry.txt", "registry.txt.lock"}));

        // The next write that can be made is made.
        EXPECT_EQ(WriteValue(registry, &err), SYSREG_OK);
        EXPECT_EQ(err, "");
        EXPECT_NE(dir.ReadRegistryText().find("dword \"v\" 0x00000007"), std::string::npos);
    }

    // A registry in a folder that does not exist: its lock file cannot be made.
    CTempRegistryDir dir("regwritefail");
    const std::string path = dir.Dir() + "/gone/registry.txt";
    CSysFileRegistry registry(path);
    std::string err;
    EXPECT_EQ(WriteValue(registry, &err), SYSREG_IO_ERROR);
    EXPECT_EQ(err, "could not save " + path + ": its lock file " + path +
                       ".lock cannot be used (No such file or directory)\n");
}

// A registry that is a link to a pipe, a device or a folder (or a chain of links ending there) is not
// written (nor read) and what the link points to stays as it is; the write says why.
TEST(FileRegistryWrite, RegistryLinkedToNoRegularFileIsLeftAlone)
{
    CTempRegistryDir dir("regnotregular");
    CNotRegularFiles things(dir.Dir() + "/elsewhere");
    const std::string path = dir.RegistryPath();
    for (const CNotRegularFiles::SThing& thing : things.Things())
    {
        for (bool chain : {false, true})
        {
            SCOPED_TRACE(std::string(thing.what) + (chain ? " behind two links" : " behind a link"));
            std::filesystem::create_symlink(thing.path, dir.Dir() + "/middle");
            std::filesystem::create_symlink(chain ? dir.Dir() + "/middle" : thing.path.string(), path);
            const std::string before = things.Stamp();
            CSysFileRegistry registry(path);
            std::string err;
            EXPECT_EQ(WriteValue(registry, &err), SYSREG_IO_ERROR);
            EXPECT_EQ(err, "could not save " + path + ": it is " + thing.what + ", not a regular file\n");
            EXPECT_EQ(things.Stamp(), before);
            EXPECT_TRUE(std::filesystem::is_symlink(path));
            EXPECT_EQ(TestFolderNames(dir.Dir()),
                      (std::vector<std::string>{"elsewhere", "middle", "registry.txt", "registry.txt.lock"}));
            for (const char* name : {"/middle", "/registry.txt", "/registry.txt.lock"})
                std::filesystem::remove(dir.Dir() + name);
        }
    }
}

// A folder, a pipe, a socket or a device at the temporary's name beside the registry is put aside as
// "registry.txt.tmp.unreadable", untouched and told, and the write is made.
TEST(FileRegistryWrite, WhatIsNoFileAtTheTemporaryIsPutAside)
{
    CHangWatchdog watchdog("writing the registry with a pipe at its temporary's name");
    for (const SPlantedKind& kind : PlantableKinds())
    {
        SCOPED_TRACE(kind.what);
        CTempRegistryDir dir("regtmpaside");
        const std::filesystem::path temporary = dir.RegistryPath() + ".tmp";
        PlantThing(kind, temporary);
        const std::string before = ThingStamp(temporary);
        CSysFileRegistry registry(dir.RegistryPath());
        std::string err;
        EXPECT_EQ(WriteValue(registry, &err), SYSREG_OK);
        EXPECT_NE(dir.ReadRegistryText().find("dword \"v\" 0x00000007"), std::string::npos);
        ExpectPutAside(temporary, dir.RegistryPath() + ".tmp.unreadable", before, kind, err);
        EXPECT_EQ(TestFolderNames(dir.Dir()), (std::vector<std::string>{"registry.txt", "registry.txt.lock",
                                                                        "registry.txt.tmp.unreadable"}));
    }
}
