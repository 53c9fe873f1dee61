#include "platform/system/SysDataFolder.h"

#include "platform/system/CSysFileRegistry.h"
#include "platform/system/CSysLockFile.h"
#include "platform/system/SysFd.h"
#include "platform/system/SysFile.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#ifndef FZ_SHARE_FROM_BIN
#define FZ_SHARE_FROM_BIN "../share/fizzlo"
#endif

namespace
{
// A registry file is small; a larger seed is no registry.
constexpr size_t kMaxSeedSize = 1u << 20;

std::atomic<PFN_SYS_LINK> g_pfnLink{nullptr};
std::atomic<PFN_SYS_COPY_FAULT> g_pfnCopyFault{nullptr};

int Link(const char* from, const char* to)
{
    PFN_SYS_LINK hook = g_pfnLink.load();
    return hook ? hook(from, to) : ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}

bool Fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

// Makes the folder and its missing parents, each private to the user; with a home, only those in it,
// and the home must be there.
bool MakeFolders(const std::string& folder, const std::string& home, std::string* error)
{
    std::string path;
    size_t start = 0;
    if (!home.empty())
    {
        // The home is the player's own: a missing one is never made.
        struct stat st;
        const bool there = ::stat(home.c_str(), &st) == 0;
        if (!there || !S_ISDIR(st.st_mode))
        {
            if (there)
                errno = ENOTDIR;
            return Fail(error, "cannot make the folder " + folder + " in the home " + home);
        }
        const std::string inHome = home == "/" ? home : home + "/";
        if (folder.compare(0, inHome.size(), inHome) == 0)
            start = inHome.size();
    }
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
    static const SSysFolders s_folders = SysResolveFolders(
        ProgramDir(), FZ_SHARE_FROM_BIN, SysUserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")),
        SysUserHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
    return s_folders;
}

// Whether the step ran once on the running program's folders and did its work; its failure told on
// stderr, and an installed program's missing home once for all steps.
bool PreparedOnce(std::once_flag& once, bool& done, bool (*step)(const SSysFolders&, std::string*))
{
    const SSysFolders& folders = ProgramFolders();
    std::call_once(once, [&] {
        static std::once_flag s_toldNoHome;
        std::string error;
        if (!folders.seed.empty() && folders.stateFolder.empty())
            std::call_once(s_toldNoHome, [&] {
                SysMakeStateFolder(folders, &error);
                std::fprintf(stderr, "%s\n", error.c_str());
            });
        else if (!(done = step(folders, &error)))
            std::fprintf(stderr, "%s\n", error.c_str());
    });
    return done;
}

// Holds the lock of the registry's writers (CSysFileRegistry.h: the registry's path and ".lock").
class CRegistryWriteLock : public CSysLockFile
{
public:
    explicit CRegistryWriteLock(const std::string& registry) : CSysLockFile(registry + ".lock", true) {}
};

// Copies the seed to the missing registry under the writers' lock: a program that finds the registry
// meanwhile reads it only after taking that lock, when it is whole.
bool CopySeed(const std::string& registry, const std::string& text, std::string* error)
{
    CRegistryWriteLock lock(registry);
    if (!lock.Held())
        return Fail(error, "cannot lock " + registry + ".lock");
    struct stat st;
    if (::lstat(registry.c_str(), &st) == 0)
        return true;
    // Written whole beside the registry and linked in place while it is still missing.
    std::string temp = registry + ".seed." + std::to_string(::getpid());
    SysClearOwnTemporary(temp);
    bool existed = false;
    if (!SysWriteNewFile(temp, text, 0644, &existed) || existed)
        return Fail(error, "cannot write " + registry);
    int linked = Link(temp.c_str(), registry.c_str());
    int linkError = errno;
    ::unlink(temp.c_str());
    if (linked == 0 || linkError == EEXIST)
        return true;
    // No hard links here (vfat, exFAT, many FUSE file systems): made exclusively and written.
    if (!SysWriteNewFile(registry, text, 0644, &existed))
        return Fail(error, "cannot write " + registry);
    return true;
}

// Whether a listed archive can be opened: a regular file that can be read.
bool ArchiveUsable(const std::string& path)
{
    int fd = SysOpenFd(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

// Keeps the registry file as it is now beside its own name (in its folder, never beside the file a link
// there names) as "NAME.old" (numbered when taken, none when such a copy holds it already), before its
// archive list is replaced.
void KeepOldRegistry(const std::string& registry)
{
    std::string text, kept;
    int fd = SysOpenFd(registry.c_str(), O_RDONLY | O_NONBLOCK);
    bool read = fd >= 0 && SysReadFd(fd, &text, kMaxSeedSize + 1);
    if (fd >= 0)
        ::close(fd);
    int result = read ? SysKeepCopy(registry, ".old", text, &kept) : -1;
    if (result > 0)
        std::fprintf(stderr, "registry %s: the file as it was is kept as %s\n", registry.c_str(),
                     kept.c_str());
    else if (result < 0)
        std::fprintf(stderr, "registry %s: the file as it was cannot be kept: %s\n", registry.c_str(),
                     std::strerror(errno));
}

// The registry brought up to the installed one, in one write under the writers' lock: the values it
// lacks are added, and a list of archives that names one that cannot be opened is taken from the
// installed registry when that lists others (an install moved to another prefix).
class CSeededRegistry : public CSysFileRegistry
{
public:
    using CSysFileRegistry::CSysFileRegistry;

    LONG BringUpTo(const CSysRegistryData& seed, const std::string& seedPath)
    {
        return Transact(true, [&](CSysRegistryData& data, bool& changed) {
            changed = data.AddMissing(seed) > 0;
            if (data.TakeListsFrom(seed, "ResCount", ArchiveUsable) > 0)
            {
                KeepOldRegistry(Path());
                std::fprintf(stderr,
                             "registry %s: it lists resource archives that cannot be opened; the installed "
                             "list of %s is taken\n",
                             Path().c_str(), seedPath.c_str());
                changed = true;
            }
            return SYSREG_OK;
        });
    }
};

// Puts what is at path itself aside (SysPutEntryAside); false, with the reason in error, when it stays.
bool PutEntryAside(const std::string& path, const char* why, std::string* error)
{
    return SysPutEntryAside(path, why) || Fail(error, "cannot put " + path + " aside (" + why + ")");
}

// Copies the file from to the new file to (from's links followed); true also when from is missing.
bool CopyFile(const std::string& from, const std::string& to)
{
    if (PFN_SYS_COPY_FAULT hook = g_pfnCopyFault.load())
    {
        if (int fault = hook(from.c_str(), to.c_str()))
        {
            errno = fault;
            return false;
        }
    }
    int in = SysOpenFd(from.c_str(), O_RDONLY | O_NONBLOCK);
    if (in < 0)
        return errno == ENOENT;
    struct stat st = {};
    std::string text;
    bool regular = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
    bool ok = regular && SysReadFd(in, &text);
    int error = regular ? errno : EINVAL;
    ::close(in);
    if (!ok)
    {
        errno = error;
        return false;
    }
    bool existed = false;
    return SysWriteNewFile(to, text, st.st_mode & 0777, &existed);
}

// Whether a copy that failed with this error may work at a later start: no room, a quota, an I/O error.
bool PassingFailure(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EIO;
}

// Gives the regular file at from (its links followed), as it is now, a second name at to, which takes
// no room; false when that cannot be made here (no hard links, another file system, no regular file).
bool LinkFile(const std::string& from, const std::string& to)
{
    if (Link(from.c_str(), to.c_str()) != 0)
        return false;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return true;
    ::unlink(to.c_str());
    errno = EINVAL;
    return false;
}

// Replaces each named file of folder that is still the same file as the one of that name in source (a
// link made when it could not be copied, which neither build has written since) with a copy of its own.
void CopyLinkedFiles(const std::string& folder, const std::string& source,
                     const std::vector<std::string>& names)
{
    for (const std::string& name : names)
    {
        const std::string path = folder + "/" + name;
        struct stat mine, shared;
        if (::lstat(path.c_str(), &mine) != 0 || !S_ISREG(mine.st_mode) ||
            ::stat((source + "/" + name).c_str(), &shared) != 0 || mine.st_dev != shared.st_dev ||
            mine.st_ino != shared.st_ino)
            continue;
        int in = SysOpenFd(path.c_str(), O_RDONLY | O_NONBLOCK);
        std::string text;
        bool read = in >= 0 && SysReadFd(in, &text);
        if (in >= 0)
            ::close(in);
        // A copy that still cannot be made is told, and the link stays for the next start.
        if (read)
            SysFileReplaceUtf8(path, text.data(), text.size(), 1, 0);
    }
}
} // namespace

std::string SysUserDataFolder(const char* xdgDataHome, const char* home)
{
    if (xdgDataHome && xdgDataHome[0] == '/')
        return StripSlash(xdgDataHome) + "/fizzlo";
    std::string base = SysUserHome(xdgDataHome, home);
    if (base.empty())
        return std::string();
    return (base == "/" ? std::string() : base) + "/.local/share/fizzlo";
}

std::string SysUserHome(const char* xdgDataHome, const char* home)
{
    if (xdgDataHome && xdgDataHome[0] == '/')
        return std::string();
    // A relative home would put the folder under whatever the current folder is.
    std::string base = home && home[0] == '/' ? home : "";
    if (base.empty())
    {
        std::vector<char> buffer(16384);
        struct passwd entry;
        struct passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && found->pw_dir[0] == '/')
            base = found->pw_dir;
    }
    return StripSlash(base);
}

SSysFolders SysResolveFolders(const std::string& programDir, const std::string& shareFromProgram,
                              const std::string& dataFolder, const std::string& home)
{
    std::string dir = StripSlash(programDir);
    std::string prefix = dir == "/" ? std::string() : dir;
    SSysFolders folders{prefix + "/" + SYS_REGISTRY_NAME, prefix + "/", std::string(), std::string()};
    struct stat st;
    // A registry beside the program, in whatever form, keeps the program in its build folder.
    if (::lstat(folders.registry.c_str(), &st) == 0)
        return folders;
    std::string installed = prefix + "/" + shareFromProgram + "/" + SYS_INSTALLED_REGISTRY_NAME;
    if (::stat(installed.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return folders;
    // Never the prefix: without a home the installed program has no folder at all.
    if (dataFolder.empty())
        return SSysFolders{std::string(), std::string(), installed, std::string()};
    std::string data = StripSlash(dataFolder);
    return SSysFolders{data + "/" + SYS_REGISTRY_NAME, data + "/", installed,
                       home.empty() ? std::string() : StripSlash(home)};
}

bool SysMakeStateFolder(const SSysFolders& folders, std::string* error)
{
    if (folders.seed.empty())
        return true;
    if (folders.stateFolder.empty())
    {
        if (error)
            *error = "no folder for the player's files: neither XDG_DATA_HOME nor HOME names one, and the "
                     "user has no home; nothing is written";
        return false;
    }
    return MakeFolders(StripSlash(folders.stateFolder), folders.home, error);
}

bool SysSeedRegistry(const SSysFolders& folders, std::string* error)
{
    if (folders.seed.empty())
        return true;
    if (!SysMakeStateFolder(folders, error))
        return false;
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
    struct stat st;
    if (::lstat(folders.registry.c_str(), &st) != 0 && !CopySeed(folders.registry, text, error))
        return false;
    // A registry that lost values (damage, an edit) gets those of the installed one back.
    CSysRegistryData seed;
    seed.Parse(text);
    CSeededRegistry registry(folders.registry);
    errno = 0;
    if (registry.BringUpTo(seed, folders.seed) != SYSREG_OK)
    {
        if (errno == 0)
            errno = EIO;
        return Fail(error, "cannot add the installed values of " + folders.seed + " to " + folders.registry);
    }
    return true;
}

void SysSetLinkHook(PFN_SYS_LINK hook)
{
    g_pfnLink.store(hook);
}

void SysSetCopyFaultHook(PFN_SYS_COPY_FAULT hook)
{
    g_pfnCopyFault.store(hook);
}

std::string SysDefaultRegistryLocation()
{
    // Nothing to prepare, but a missing home is told.
    static std::once_flag s_looked;
    static bool s_bLooked = false;
    PreparedOnce(s_looked, s_bLooked, [](const SSysFolders&, std::string*) { return true; });
    return ProgramFolders().registry;
}

std::string SysDefaultRegistryPath()
{
    static std::once_flag s_seeded;
    static bool s_bSeeded = false;
    PreparedOnce(s_seeded, s_bSeeded, SysSeedRegistry);
    return ProgramFolders().registry;
}

std::string SysDefaultStateFolder()
{
    static std::once_flag s_made;
    static bool s_bMade = false;
    // A folder that cannot be made is none: the start ends on that one message.
    return PreparedOnce(s_made, s_bMade, SysMakeStateFolder) ? ProgramFolders().stateFolder : std::string();
}

void SysRemoveRegistryLeftovers(const std::string& registry)
{
    if (registry.empty())
        return;
    CRegistryWriteLock lock(registry);
    if (!lock.Held())
        return;
    // Only the temporary beside the registry's own name: one beside the file a link there names may
    // be someone else's.
    SysClearOwnTemporary(registry + ".tmp");
    size_t slash = registry.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : registry.substr(0, slash);
    std::string seedPrefix = registry.substr(slash == std::string::npos ? 0 : slash + 1) + ".seed.";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const struct dirent* entry = ::readdir(dir))
    {
        std::string name = entry->d_name;
        if (name.size() > seedPrefix.size() && name.compare(0, seedPrefix.size(), seedPrefix) == 0 &&
            name.find_first_not_of("0123456789", seedPrefix.size()) == std::string::npos)
            SysClearOwnTemporary(folder + "/" + name);
    }
    ::closedir(dir);
}

void SysRemoveLeftoverTemporaries(const std::string& folder, const std::vector<std::string>& names)
{
    const std::string dirPath = StripSlash(folder);
    for (const std::string& name : names)
        SysClearOwnTemporary(dirPath + "/" + name + ".tmp");
}

bool SysFolderWritable(const std::string& folder, std::string* reason)
{
    std::string dir = StripSlash(folder);
    struct stat st;
    errno = 0;
    if (::stat(dir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        errno = ENOTDIR;
    else if (errno == 0 && ::access(dir.c_str(), W_OK | X_OK) == 0)
        return true;
    if (reason)
        *reason = std::strerror(errno != 0 ? errno : EACCES);
    return false;
}

std::vector<std::string> SysFolderFiles(const std::string& folder)
{
    std::vector<std::string> names;
    std::string dirPath = StripSlash(folder);
    DIR* dir = ::opendir(dirPath.c_str());
    if (!dir)
        return names;
    while (const struct dirent* entry = ::readdir(dir))
    {
        std::string name = entry->d_name;
        struct stat st;
        if (name != "." && name != ".." && ::stat((dirPath + "/" + name).c_str(), &st) == 0 &&
            S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool SysMakeFolderWithCopies(const std::string& folder, const std::string& source,
                             const std::vector<std::string>& names, bool* made,
                             std::vector<std::string>* notCopied, std::vector<std::string>* linked,
                             std::string* error)
{
    *made = false;
    std::string dir = StripSlash(folder);
    std::string from = StripSlash(source);
    struct stat st;
    if (::lstat(dir.c_str(), &st) == 0)
    {
        if (S_ISDIR(st.st_mode))
        {
            CopyLinkedFiles(dir, from, names);
            return true;
        }
        // Whatever else is in the folder's way (a file, a pipe, a link of any kind) is kept as it is,
        // never followed.
        if (!PutEntryAside(dir, SysEntryKind(st), error))
            return false;
    }
    // What a start cut short left is the game's own and goes; one that cannot go is put aside.
    std::string fresh = dir + ".new";
    if (::lstat(fresh.c_str(), &st) == 0)
    {
        if (SysRemoveLeftover(fresh))
            std::fprintf(stderr, "%s was left by a start that was cut short; it is removed\n", fresh.c_str());
        else if (!PutEntryAside(fresh, "it is left from an earlier start", error))
            return false;
    }
    if (::mkdir(fresh.c_str(), 0700) != 0)
        return Fail(error, "cannot make the folder " + fresh);
    for (const std::string& name : names)
    {
        const std::string path = from + "/" + name;
        if (CopyFile(path, fresh + "/" + name))
            continue;
        const int copyError = errno;
        const std::string line = "cannot copy " + path + ": " + std::strerror(copyError);
        // A file that cannot be copied for good stays where it is; the others still go.
        if (!PassingFailure(copyError))
        {
            if (notCopied)
                notCopied->push_back(line);
            continue;
        }
        // No room now: the file as it is at the split, under a second name, until a later start copies
        // it. Where not even that can be made, the split waits for a later start.
        if (!LinkFile(path, fresh + "/" + name))
        {
            SysRemoveLeftover(fresh);
            errno = copyError;
            return Fail(error, "cannot copy " + path);
        }
        if (linked)
            linked->push_back(line);
    }
    if (::rename(fresh.c_str(), dir.c_str()) != 0)
    {
        int renameError = errno;
        SysRemoveLeftover(fresh);
        if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return true;
        errno = renameError;
        return Fail(error, "cannot make the folder " + dir);
    }
    *made = true;
    return true;
}
