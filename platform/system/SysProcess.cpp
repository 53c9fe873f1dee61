/*
 * Works out the folders of the running build and starts, waits for and ends processes.
 * FIZZLO_PROGRAM_DIR alone decides the state folder when it is set; otherwise the build folder is
 * appended to the shared one, so SysSetBuildFolder has to run before SysGetStateFolder gives the
 * final answer. A start goes through the installed hook or posix_spawn, and the id it returns is
 * what SysWaitProcess takes.
 */
#include "platform/system/SysProcess.h"

#include "platform/system/SysDataFolder.h"
#include "platform/system/SysRegistry.h"
#include "platform/system/SysText.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

extern char** environ;

namespace
{
std::atomic<PFN_SYS_SPAWN> g_pfnSpawn{nullptr};
std::mutex g_BuildFolderLock;
std::u16string g_BuildFolder;

// The value of a variable of the environment that is set and not empty, else null.
const char* Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// readlink does not tell when it cuts a target short, so a result that fills the buffer is read
// again with twice the room: a 300-byte target fills 256 bytes and then fits in 512. The target is
// left unchanged on failure.
bool ReadLink(const char* link, std::string& target)
{
    std::string buffer(256, '\0');
    for (;;)
    {
        ssize_t n = ::readlink(link, buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if ((size_t)n < buffer.size())
        {
            buffer.resize((size_t)n);
            target = buffer;
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

int RealSpawn(const std::u16string& path, const std::vector<std::u16string>& args)
{
    std::string file = SysUtf16ToUtf8(path);
    std::vector<std::string> utf8;
    utf8.push_back(file);
    for (const std::u16string& a : args)
        utf8.push_back(SysUtf16ToUtf8(a));
    // The pointers are taken only after utf8 has its last element, because a further push_back
    // could move the strings and leave argv dangling.
    std::vector<char*> argv;
    for (std::string& s : utf8)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int error = ::posix_spawn(&pid, file.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0)
    {
        // posix_spawn returns its error rather than setting errno, where callers look for it.
        errno = error;
        return -1;
    }
    return (int)pid;
}
} // namespace

std::u16string SysGetModulePath()
{
    std::string target;
    if (!ReadLink("/proc/self/exe", target))
        return std::u16string();
    return SysUtf8ToUtf16(target.c_str());
}

bool SysGetProcessPath(int pid, std::u16string& path)
{
    if (pid <= 0)
        return false;
    std::string target;
    if (!ReadLink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target))
        return false;
    path = SysUtf8ToUtf16(target.c_str());
    return true;
}

int SysGetProcessId()
{
    return (int)::getpid();
}

std::u16string SysGetSharedStateFolder()
{
    if (Variable("FIZZLO_PROGRAM_DIR"))
        return std::u16string();
    std::u16string folder = SysUtf8ToUtf16(SysDefaultStateFolder().c_str());
    if (!folder.empty() && folder.back() != u'/')
        folder += u'/';
    return folder;
}

void SysSetBuildFolder(const std::u16string& folder)
{
    std::lock_guard<std::mutex> lock(g_BuildFolderLock);
    g_BuildFolder = folder;
    if (!g_BuildFolder.empty() && g_BuildFolder.back() != u'/')
        g_BuildFolder += u'/';
}

std::u16string SysGetStateFolder()
{
    if (const char* dir = Variable("FIZZLO_PROGRAM_DIR"))
    {
        std::u16string folder = SysUtf8ToUtf16(dir);
        if (folder.back() != u'/')
            folder += u'/';
        return folder;
    }
    std::u16string shared = SysGetSharedStateFolder();
    // The build folder alone would be a relative path, so an empty shared folder gives an empty
    // result.
    if (shared.empty())
        return shared;
    std::lock_guard<std::mutex> lock(g_BuildFolderLock);
    return shared + g_BuildFolder;
}

bool SysMakeStartFolders()
{
    if (SysRegistryLocation().empty())
        return false;
    // The data folder holds the registry, with the instance lock and the window folder beside it, also
    // when the game's files are kept elsewhere.
    if (!Variable("FIZZLO_REGISTRY") && SysDefaultStateFolder().empty())
        return false;
    return !SysGetStateFolder().empty();
}

int SysSpawnProcess(const std::u16string& path, const std::vector<std::u16string>& args)
{
    // Loaded once, so the test and the call use the same pointer even if another thread changes
    // the hook.
    PFN_SYS_SPAWN hook = g_pfnSpawn.load();
    return hook ? hook(path, args) : RealSpawn(path, args);
}

int SysWaitProcess(int pid)
{
    if (pid <= 0)
        return -1;
    int status = 0;
    for (;;)
    {
        pid_t r = ::waitpid((pid_t)pid, &status, 0);
        if (r == (pid_t)pid)
            break;
        // A signal handler can interrupt the wait while the child still runs, so EINTR repeats it;
        // other errors, such as an id that is not a child, end it.
        if (r < 0 && errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A process killed by signal 9 gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

void SysSetSpawnHook(PFN_SYS_SPAWN hook)
{
    g_pfnSpawn.store(hook);
}

void SysTerminateProcess(int exitCode)
{
    ::_exit(exitCode);
}
