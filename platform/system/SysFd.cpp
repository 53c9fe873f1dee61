#include "platform/system/SysFd.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

int SysOpenFd(const char* path, int flags, mode_t mode)
{
    int fd;
    do
    {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool SysLockFd(int fd, int operation)
{
    while (::flock(fd, operation) != 0)
    {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool SysReadFd(int fd, std::string* text, size_t limit)
{
    text->clear();
    char buf[8192];
    off_t offset = 0;
    while (text->size() < limit)
    {
        ssize_t n = ::pread(fd, buf, sizeof buf, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        text->append(buf, (size_t)n);
        offset += n;
    }
    return true;
}

bool SysRewriteFd(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, (off_t)done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return ::ftruncate(fd, (off_t)text.size()) == 0;
}

namespace
{
// An open descriptor of a regular file in blocking mode, or -1 (closed, errno set).
int KeepRegular(int fd)
{
    if (fd < 0)
        return -1;
    struct stat st;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error == 0)
        return fd;
    ::close(fd);
    errno = error;
    return -1;
}

// What a thing of a kind is, as the player is told: by itself, as the end of a file's links, and as
// what a link at a file's name points to.
struct SKindTexts
{
    const char* pszKind;
    const char* pszNotRegular;
    const char* pszLinkTo;
};

const SKindTexts& KindTexts(mode_t mode)
{
    static const SKindTexts s_Link = {"it is a link", "it is not a regular file", "it is a link to a link"};
    static const SKindTexts s_File = {"it is a file", nullptr, "it is a link to a file"};
    static const SKindTexts s_Folder = {"it is a folder", "it is a folder, not a regular file",
                                        "it is a link to a folder"};
    static const SKindTexts s_Pipe = {"it is a pipe", "it is a pipe, not a regular file",
                                      "it is a link to a pipe"};
    static const SKindTexts s_Socket = {"it is a socket", "it is a socket, not a regular file",
                                        "it is a link to a socket"};
    static const SKindTexts s_Device = {"it is a device", "it is a device, not a regular file",
                                        "it is a link to a device"};
    static const SKindTexts s_Other = {"it is of an unknown kind", "it is not a regular file",
                                       "it is a link to something of an unknown kind"};
    if (S_ISLNK(mode))
        return s_Link;
    if (S_ISREG(mode))
        return s_File;
    if (S_ISDIR(mode))
        return s_Folder;
    if (S_ISFIFO(mode))
        return s_Pipe;
    if (S_ISSOCK(mode))
        return s_Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return s_Device;
    return s_Other;
}

// How often a file of the program's own is looked at again when its name keeps changing under it.
constexpr int kOwnFileTries = 8;

// Whether st is what the program makes at a name of its own: a regular file with that one name.
bool IsOwnFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

// Removes what is at path as a name when it is no file of the program's own (a symbolic link, or a
// regular file with another name as well). It is looked at again, and removed, under a lock on the
// folder, so that of two processes that found it only one removes it, never the file the other one made
// in its place.
bool RemoveStranger(const char* path)
{
    std::string folder = path;
    size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    // Without the folder's lock (a folder that cannot be read) the look again narrows the race alone.
    int dir = SysOpenFd(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0 && !SysLockFd(dir, LOCK_EX))
    {
        ::close(dir);
        dir = -1;
    }
    struct stat st;
    bool ok = true;
    if (::lstat(path, &st) == 0 && (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && !IsOwnFile(st))))
        ok = ::unlink(path) == 0 || errno == ENOENT;
    int error = errno;
    if (dir >= 0)
        ::close(dir);
    errno = error;
    return ok;
}
} // namespace

int SysOpenOwnFile(const char* path, int flags, mode_t mode)
{
    for (int attempt = 0; attempt < kOwnFileTries; ++attempt)
    {
        struct stat st;
        if (::lstat(path, &st) == 0)
        {
            if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            {
                errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
                return -1;
            }
            // A link, or a second name of a file made elsewhere, is no file of ours: its name goes, and
            // the write or the lock never reaches that file.
            if (!IsOwnFile(st))
            {
                if (!RemoveStranger(path))
                    return -1;
                continue;
            }
        }
        errno = 0;
        int fd = SysOpenFd(path, flags | O_CREAT | O_NOFOLLOW | O_NONBLOCK, mode);
        // A link put there since the look above: looked at again.
        if (fd < 0 && errno == ELOOP)
            continue;
        fd = KeepRegular(fd);
        if (fd < 0)
            return -1;
        // Another name given to it, or another file put at its name, since the look: looked at again.
        if (SysIsOwnFileAt(fd, path))
            return fd;
        ::close(fd);
    }
    errno = ELOOP;
    return -1;
}

int SysOpenExistingOwnFile(const char* path, int flags)
{
    struct stat st;
    if (::lstat(path, &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode))
    {
        errno = S_ISLNK(st.st_mode) ? ELOOP : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    errno = 0;
    int fd = KeepRegular(SysOpenFd(path, flags | O_NOFOLLOW | O_NONBLOCK));
    if (fd < 0 || (::fstat(fd, &st) == 0 && IsOwnFile(st)))
        return fd;
    ::close(fd);
    errno = EMLINK;
    return -1;
}

bool SysIsOwnFileAt(int fd, const char* path)
{
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && IsOwnFile(opened) && ::lstat(path, &named) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

namespace
{
std::atomic<PFN_SYS_BEFORE_LOCK> g_pfnBeforeLock{nullptr};
} // namespace

void SysSetBeforeLockHook(PFN_SYS_BEFORE_LOCK hook)
{
    g_pfnBeforeLock.store(hook);
}

bool SysLockOwnFile(int* fd, const char* path, int flags, mode_t mode, int operation)
{
    for (int attempt = 0; attempt < kOwnFileTries; ++attempt)
    {
        if (*fd < 0 && (*fd = SysOpenOwnFile(path, flags, mode)) < 0)
            return false;
        if (PFN_SYS_BEFORE_LOCK hook = g_pfnBeforeLock.load())
            hook(path);
        if (!SysLockFd(*fd, operation))
            return false;
        if (SysIsOwnFileAt(*fd, path))
            return true;
        ::close(*fd);
        *fd = -1;
    }
    errno = ELOOP;
    return false;
}

bool SysMakeOwnFolder(const std::string& path, mode_t mode)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::unlink(path.c_str()) != 0 &&
        errno != ENOENT)
        return false;
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return false;
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
        return true;
    errno = ENOTDIR;
    return false;
}

bool SysRemoveLeftover(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    // The entries are removed through the folder opened, so that nothing swapped in at its name since
    // is followed.
    int fd = SysOpenFd(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir)
    {
        ::close(fd);
        return false;
    }
    while (const struct dirent* entry = ::readdir(dir))
    {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            ::unlinkat(fd, name.c_str(), 0);
    }
    ::closedir(dir);
    return ::rmdir(path.c_str()) == 0 || errno == ENOENT;
}

bool SysFreeAsideName(const std::string& path, std::string* aside)
{
    for (int n = 1; n <= 100; ++n)
    {
        std::string name = path + ".unreadable";
        if (n > 1)
            name += "." + std::to_string(n);
        struct stat st;
        if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT)
        {
            *aside = name;
            return true;
        }
    }
    return false;
}

const char* SysEntryKind(const struct stat& st)
{
    return KindTexts(st.st_mode).pszKind;
}

bool SysPutEntryAside(const std::string& path, const char* why)
{
    std::string aside;
    if (!SysFreeAsideName(path, &aside))
    {
        errno = EEXIST;
        return false;
    }
    if (::rename(path.c_str(), aside.c_str()) != 0)
        return false;
    std::fprintf(stderr, "%s is in the way (%s); it is kept as %s\n", path.c_str(), why, aside.c_str());
    return true;
}

bool SysPutAsideInTheWay(const std::string& path)
{
    struct stat end, at;
    if (::stat(path.c_str(), &end) != 0 || S_ISREG(end.st_mode) || ::lstat(path.c_str(), &at) != 0)
        return true;
    const SKindTexts& kind = KindTexts(end.st_mode);
    return SysPutEntryAside(path, S_ISLNK(at.st_mode) ? kind.pszLinkTo : kind.pszKind);
}

bool SysPutAsideLinkToNowhere(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return true;
    std::string end;
    bool nowhere = false;
    if (!SysFollowLinks(path, &end))
        nowhere = errno == ELOOP;
    else
    {
        const size_t slash = end.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : end.substr(0, slash);
        if (::stat(folder.c_str(), &st) == 0)
            nowhere = !S_ISDIR(st.st_mode);
        else
            nowhere = errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
    }
    return !nowhere || SysPutEntryAside(path, "it is a link that leads nowhere");
}

bool SysClearOwnTemporary(const std::string& path, std::string* reason)
{
    // A name that cannot be looked at is left to the making of the file, which says why.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return true;
    std::string why;
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
    {
        if (::unlink(path.c_str()) == 0 || errno == ENOENT)
            return true;
        why = path + " is in the way and cannot be removed: " + std::strerror(errno);
    }
    else
    {
        const char* kind = SysEntryKind(st);
        if (SysPutEntryAside(path, kind))
            return true;
        why = path + " is in the way (" + kind + ") and cannot be put aside: " +
              (errno == EEXIST ? "no name is free for it" : std::strerror(errno));
    }
    if (reason)
        *reason = why;
    else
        std::fprintf(stderr, "%s; it is left where it is\n", why.c_str());
    return false;
}

bool SysWriteNewFile(const std::string& path, const std::string& text, mode_t mode, bool* existed)
{
    *existed = false;
    int fd = SysOpenFd(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd < 0)
    {
        *existed = errno == EEXIST;
        return *existed;
    }
    bool ok = SysRewriteFd(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok)
    {
        int error = errno != 0 ? errno : EIO;
        ::unlink(path.c_str());
        errno = error;
    }
    return ok;
}

int SysKeepCopy(const std::string& path, const std::string& suffix, const std::string& text,
                std::string* kept)
{
    for (int n = 1; n <= 100; ++n)
    {
        *kept = path + suffix + (n > 1 ? "." + std::to_string(n) : std::string());
        bool existed = false;
        if (!SysWriteNewFile(*kept, text, 0644, &existed))
            return -1;
        if (!existed)
            return 1;
        int in = SysOpenExistingOwnFile(kept->c_str(), O_RDONLY);
        std::string old;
        bool same = in >= 0 && SysReadFd(in, &old, text.size() + 1) && old == text;
        if (in >= 0)
            ::close(in);
        if (same)
            return 0;
    }
    errno = EEXIST;
    return -1;
}

bool SysFollowLinks(const std::string& path, std::string* end)
{
    std::string current = path;
    for (int links = 0;; ++links)
    {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        if (links == 40)
        {
            errno = ELOOP;
            return false;
        }
        char link[PATH_MAX];
        ssize_t n = ::readlink(current.c_str(), link, sizeof link - 1);
        if (n < 0)
            return false;
        link[n] = 0;
        size_t slash = current.rfind('/');
        std::string folder = slash == std::string::npos ? std::string() : current.substr(0, slash + 1);
        current = link[0] == '/' ? std::string(link) : folder + link;
    }
    *end = current;
    return true;
}

const char* SysNotRegularReason(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return nullptr;
    return KindTexts(st.st_mode).pszNotRegular;
}
