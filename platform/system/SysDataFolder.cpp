#include "platform/system/SysDataFolder.h"

#include "platform/system/SysFd.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#ifndef FZ_SHARE_FROM_BIN
#define FZ_SHARE_FROM_BIN "../share/fizzlo"
#endif

namespace
{
// A registry file is small; a larger seed is no registry.
constexpr size_t kMaxSeedSize = 1u << 20;

bool Fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

// Makes the folder and any missing parents, each private to the user.
bool MakeFolders(const std::string& folder, std::string* error)
{
    std::string path;
    size_t start = 0;
    while (start <= folder.size())
    {
        size_t slash = folder.find('/', start);
        if (slash == std::string::npos)
            slash = folder.size();
        path = folder.substr(0, slash);
        start = slash + 1;
        if (path.empty())
            continue;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return Fail(error, "cannot make the folder " + path);
    }
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return Fail(error, "cannot make the folder " + folder);
    if (!S_ISDIR(st.st_mode))
    {
        errno = ENOTDIR;
        return Fail(error, "cannot make the folder " + folder);
    }
    return true;
}

std::string StripSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string ProgramDir()
{
    std::string exe = SysUtf16ToUtf8(SysGetModulePath());
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : exe.substr(0, slash);
}

const SSysFolders& ProgramFolders()
{
    static const SSysFolders s_folders =
        SysResolveFolders(ProgramDir(), FZ_SHARE_FROM_BIN,
                          SysUserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
    return s_folders;
}

// The running program's folders after the step has run once on them; its failure told on stderr.
const SSysFolders& PreparedOnce(std::once_flag& once, bool (*step)(const SSysFolders&, std::string*))
{
    const SSysFolders& folders = ProgramFolders();
    std::call_once(once, [&] {
        std::string error;
        if (!step(folders, &error))
            std::fprintf(stderr, "%s\n", error.c_str());
    });
    return folders;
}
} // namespace

std::string SysUserDataFolder(const char* xdgDataHome, const char* home)
{
    if (xdgDataHome && xdgDataHome[0] == '/')
        return StripSlash(xdgDataHome) + "/fizzlo";
    std::string base = home && *home ? home : "";
    if (base.empty())
    {
        std::vector<char> buffer(16384);
        struct passwd entry;
        struct passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && *found->pw_dir)
            base = found->pw_dir;
    }
    if (base.empty())
        return std::string();
    base = StripSlash(base);
    return (base == "/" ? std::string() : base) + "/.local/share/fizzlo";
}

SSysFolders SysResolveFolders(const std::string& programDir, const std::string& shareFromProgram,
                              const std::string& dataFolder)
{
    std::string dir = StripSlash(programDir);
    std::string prefix = dir == "/" ? std::string() : dir;
    SSysFolders folders{prefix + "/" + SYS_REGISTRY_NAME, prefix + "/", std::string()};
    struct stat st;
    // A registry beside the program, in whatever form, keeps the program in its build folder.
    if (::lstat(folders.registry.c_str(), &st) == 0)
        return folders;
    std::string installed = prefix + "/" + shareFromProgram + "/" + SYS_INSTALLED_REGISTRY_NAME;
    if (::stat(installed.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return folders;
    // Never the prefix: without a home the installed program has no folder at all.
    if (dataFolder.empty())
        return SSysFolders{std::string(), std::string(), installed};
    std::string data = StripSlash(dataFolder);
    return SSysFolders{data + "/" + SYS_REGISTRY_NAME, data + "/", installed};
}

bool SysMakeStateFolder(const SSysFolders& folders, std::string* error)
{
    if (folders.seed.empty())
        return true;
    if (folders.stateFolder.empty())
    {
        if (error)
            *error = "no folder for the player's files: neither XDG_DATA_HOME nor HOME names one";
        return false;
    }
    return MakeFolders(StripSlash(folders.stateFolder), error);
}

bool SysSeedRegistry(const SSysFolders& folders, std::string* error)
{
    if (folders.seed.empty())
        return true;
    if (!SysMakeStateFolder(folders, error))
        return false;
    struct stat st;
    if (::lstat(folders.registry.c_str(), &st) == 0)
        return true;
    int in = SysOpenFd(folders.seed.c_str(), O_RDONLY);
    if (in < 0)
        return Fail(error, "cannot read " + folders.seed);
    std::string text;
    bool read = SysReadFd(in, &text, kMaxSeedSize + 1);
    int readError = errno;
    ::close(in);
    if (!read || text.size() > kMaxSeedSize)
    {
        errno = read ? EFBIG : readError;
        return Fail(error, "cannot read " + folders.seed);
    }
    // Written whole beside the registry and linked in place only while it is still missing, so that
    // two programs seeding at once keep one registry, and neither replaces values the other wrote.
    std::string temp = folders.registry + ".seed." + std::to_string(::getpid());
    int out = SysOpenFd(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0)
        return Fail(error, "cannot write " + folders.registry);
    bool ok = SysRewriteFd(out, text) && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    int linkError = 0;
    if (ok && ::link(temp.c_str(), folders.registry.c_str()) != 0 && errno != EEXIST)
    {
        linkError = errno;
        ok = false;
    }
    int writeError = linkError ? linkError : errno;
    ::unlink(temp.c_str());
    if (!ok)
    {
        errno = writeError;
        return Fail(error, "cannot write " + folders.registry);
    }
    return true;
}

std::string SysDefaultRegistryPath()
{
    static std::once_flag s_seeded;
    return PreparedOnce(s_seeded, SysSeedRegistry).registry;
}

std::string SysDefaultStateFolder()
{
    static std::once_flag s_made;
    return PreparedOnce(s_made, SysMakeStateFolder).stateFolder;
}
