/*
 * Runs real child processes to check spawning, exit codes, process paths, the state folders, the
 * instance lock and the free-memory figure. Environment variables steer both the code under test
 * and the child program, which writes its arguments and then its open files to the path in
 * FZ_CHILD_OUT. These variables belong to the whole process, so the tests unset them again before
 * the next one runs.
 */
#include "platform/system/SysProcess.h"
#include "platform/system/SysInstance.h"
#include "platform/system/SysStatus.h"
#include "platform/system/SysText.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// An unset variable gives an empty path instead of passing a null pointer on.
std::u16string ChildPath()
{
    const char* child = std::getenv("FZ_TEST_CHILD");
    return SysUtf8ToUtf16(child ? child : "");
}

// A file that cannot be opened gives no lines, so callers check the count before they index.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
} // namespace

TEST(SysProcess, SpawnPassesEachArgumentWholeAndWaitGivesExitCode)
{
    CTestDir temp;
    std::string dir = temp.Path().string();
    std::string out = dir + "/args.txt";
    ::setenv("FZ_CHILD_OUT", out.c_str(), 1);
    ::setenv("FZ_CHILD_EXIT", "7", 1);
    // The first argument has spaces and the second a semicolon: either would come apart if the
    // command line were joined and split again. The marker at index 2 shows that exactly two
    // arguments arrived.
    int pid = SysSpawnProcess(ChildPath(), {u"Velko Fizzlo VGA 1.1 WndCls", u"a;b"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(SysWaitProcess(pid), 7);
    std::vector<std::string> lines = ReadLines(out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Velko Fizzlo VGA 1.1 WndCls");
    EXPECT_EQ(lines[1], "a;b");
    EXPECT_EQ(lines[2], "--fds--");
    ::unsetenv("FZ_CHILD_EXIT");
    ::unsetenv("FZ_CHILD_OUT");
}

TEST(SysProcess, SignalledChildAndMissingProgram)
{
    ::setenv("FZ_CHILD_SIGNAL", "9", 1);
    int pid = SysSpawnProcess(ChildPath(), {});
    ASSERT_GT(pid, 0);
    // A child ended by a signal reports 128 plus its number, as shells do, here 137.
    EXPECT_EQ(SysWaitProcess(pid), 128 + 9);
    ::unsetenv("FZ_CHILD_SIGNAL");

    EXPECT_EQ(SysSpawnProcess(u"/nonexistent/fz_no_such_program", {}), -1);
    // The result of a failed spawn can go straight into the wait, which answers -1 as well.
    EXPECT_EQ(SysWaitProcess(-1), -1);
}

TEST(SysProcess, ModulePathAndStateFolder)
{
    std::u16string self = SysGetModulePath();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self[0], u'/');
    std::u16string other;
    EXPECT_TRUE(SysGetProcessPath(SysGetProcessId(), other));
    EXPECT_EQ(other, self);
    EXPECT_FALSE(SysGetProcessPath(0, other));

    // A build keeps its files in its own folder inside the shared one, but FIZZLO_PROGRAM_DIR names the
    // state folder itself.
    const std::u16string shared = self.substr(0, self.rfind(u'/') + 1);
    // A build folder with or without its closing slash must give the same state folder, and an
    // empty one gives the shared folder itself.
    for (const char16_t* build : {u"", u"qvga", u"qvga/"})
    {
        SysSetBuildFolder(build);
        const std::u16string own = build[0] ? u"qvga/" : u"";
        ::unsetenv("FIZZLO_PROGRAM_DIR");
        EXPECT_EQ(SysGetSharedStateFolder(), shared);
        EXPECT_EQ(SysGetStateFolder(), shared + own);
        ::setenv("FIZZLO_PROGRAM_DIR", "/tmp/fz state", 1);
        EXPECT_EQ(SysGetStateFolder(), u"/tmp/fz state/");
        // With the state folder named outright there is no shared folder, and the answer is empty.
        EXPECT_EQ(SysGetSharedStateFolder(), u"");
    }
    // The build folder is kept between calls, so it is put back for the tests that follow.
    SysSetBuildFolder(u"");
    ::unsetenv("FIZZLO_PROGRAM_DIR");
}

TEST(SysInstance, SecondHolderIsRefusedAndLockIsNotInherited)
{
    CTestDir temp;
    std::string dir = temp.Path().string();
    ::setenv("FIZZLO_REGISTRY", (dir + "/registry.txt").c_str(), 1);
    const WCHAR* name = u"VelkoRunOnce V1.0 VelkoFizzlo for Lumbrae";
    std::string lockPath = SysRunOnceLockPath(name);
    // The lock lies beside the registry file; spaces in the name become underscores and dots stay.
    EXPECT_EQ(lockPath, dir + "/fizzlo-VelkoRunOnce_V1.0_VelkoFizzlo_for_Lumbrae.lock");

    ASSERT_TRUE(SysAcquireRunOnce(name));
    EXPECT_TRUE(SysAcquireRunOnce(name)); // held already by this process

    // Another process (a fork stands for it) cannot take it, and that is not an error.
    pid_t pid = ::fork();
    if (pid == 0)
    {
        // The fork also copied the knowledge that the lock is held, so without this the call below
        // could answer true as the second call above did.
        SysReleaseRunOnce(); // its copy only: the parent still holds the lock
        // Starts non-empty, so the child can tell that a refusal cleared it: exit code 1 is
        // refused without an error, 2 refused with one, 0 taken.
        std::string error = "unset";
        bool taken = SysAcquireRunOnce(name, &error);
        ::_exit(taken ? 0 : error.empty() ? 1 : 2);
    }
    EXPECT_EQ(SysWaitProcess((int)pid), 1);

    // A started program does not inherit the lock file.
    std::string out = dir + "/fds.txt";
    ::setenv("FZ_CHILD_OUT", out.c_str(), 1);
    int child = SysSpawnProcess(ChildPath(), {});
    ASSERT_GT(child, 0);
    EXPECT_EQ(SysWaitProcess(child), 0);
    ::unsetenv("FZ_CHILD_OUT");
    std::vector<std::string> lines = ReadLines(out);
    // Without any lines the loop below would pass having checked nothing.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_EQ(line.find(".lock"), std::string::npos) << line;

    SysReleaseRunOnce();
    pid = ::fork();
    if (pid == 0)
        ::_exit(SysAcquireRunOnce(name) ? 0 : 1);
    EXPECT_EQ(SysWaitProcess((int)pid), 0);
    ::unsetenv("FIZZLO_REGISTRY");
}

TEST(SysInstance, LockThatCannotBeMadeIsAnErrorNamingThePath)
{
    CTestDir temp;
    std::string dir = temp.Path().string();
    std::filesystem::create_directories(dir + "/readonly");
    // The child without root's rights must be able to pass through this folder, or the missing
    // folder too would be reported as "Permission denied".
    std::filesystem::permissions(dir, std::filesystem::perms(0755));
    std::filesystem::permissions(dir + "/readonly", std::filesystem::perms(0555));
    const struct
    {
        const char* folder;
        const char* reason;
    } cases[] = {{"/missing", "No such file or directory"}, {"/readonly", "Permission denied"}};
    for (const auto& c : cases)
    {
        ::setenv("FIZZLO_REGISTRY", (dir + c.folder + "/registry.txt").c_str(), 1);
        // Built after the variable is set, because the lock path follows the registry path.
        std::string expected =
            "cannot create the lock file " + SysRunOnceLockPath(u"name") + ": " + std::string(c.reason);
        // In a child process, which gives up root's right to write anywhere.
        int pipeFds[2];
        // The child's memory is its own copy, so the error text comes back through a pipe and only
        // the outcome through the exit code.
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t pid = ::fork();
        if (pid == 0)
        {
            if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(3);
            std::string error;
            bool taken = SysAcquireRunOnce(u"name", &error);
            (void)!::write(pipeFds[1], error.data(), error.size());
            ::_exit(taken ? 0 : 1);
        }
        ::close(pipeFds[1]);
        std::string error;
        char buffer[256];
        // Reads until the end of the pipe, which comes only because the parent closed its own
        // writing end first.
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            error.append(buffer, (size_t)n);
        ::close(pipeFds[0]);
        EXPECT_EQ(SysWaitProcess((int)pid), 1) << c.folder;
        EXPECT_EQ(error, expected) << c.folder;
    }
    ::unsetenv("FIZZLO_REGISTRY");
}

TEST(SysStatus, FreeMemoryOverrideIsClampedTo32Bits)
{
    // The last value is 16 times 2^32: cut to 32 bits it would read as 0, so it must stop at
    // 0xFFFFFFFF instead.
    struct
    {
        const char* value;
        DWORD bytes;
    } cases[] = {{"8000000", 8000000u}, {"0", 0u}, {"4294967295", 0xFFFFFFFFu}, {"68719476736", 0xFFFFFFFFu}};
    for (const auto& c : cases)
    {
        ::setenv("FIZZLO_FAKE_FREE_MEMORY", c.value, 1);
        EXPECT_EQ(SysAvailablePhysicalMemory(), c.bytes) << c.value;
    }
    ::unsetenv("FIZZLO_FAKE_FREE_MEMORY");
    EXPECT_GT(SysAvailablePhysicalMemory(), 0u);
}
