#include "platform/system/SysFile.h"
#include "platform/system/SysText.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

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

// Only regular files open: a pipe would hold up the open and every read until someone writes to it.
TEST(SysFile, OnlyRegularFilesOpen)
{
    CTestDir dir;
    ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0644), 0);
    std::filesystem::create_directories(dir.Path("folder"));
    for (const char* name : {"pipe", "folder"})
    {
        std::u16string path = dir.WidePath(name);
        for (int mode : {SYSFILE_READ, SYSFILE_UPDATE, SYSFILE_CREATE})
            EXPECT_EQ(SysFileOpen(path.c_str(), mode), SYSFILE_INVALID) << name << " " << mode;
        std::vector<BYTE> bytes;
        EXPECT_EQ(SysFileReadAll(path.c_str(), 100, bytes), ERR_CANNOT_OPEN) << name;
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
