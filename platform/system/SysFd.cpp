#include "platform/system/SysFd.h"

#include <cerrno>
#include <climits>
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
} // namespace

int SysOpenOwnFile(const char* path, int flags, mode_t mode)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        struct stat st;
        if (::lstat(path, &st) == 0)
        {
            // A link is no file of ours: it goes, and never takes the write elsewhere.
            if (S_ISLNK(st.st_mode))
            {
                if (::unlink(path) != 0 && errno != ENOENT)
                    return -1;
                continue;
            }
            if (!S_ISREG(st.st_mode))
            {
                errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
                return -1;
            }
        }
        errno = 0;
        int fd = SysOpenFd(path, flags | O_CREAT | O_NOFOLLOW | O_NONBLOCK, mode);
        // A link put there since the look above: looked at again once.
        if (fd < 0 && errno == ELOOP)
            continue;
        return KeepRegular(fd);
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
    return KeepRegular(SysOpenFd(path, flags | O_NOFOLLOW | O_NONBLOCK));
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
    if (S_ISDIR(st.st_mode))
        return "it is a folder, not a regular file";
    if (S_ISFIFO(st.st_mode))
        return "it is a pipe, not a regular file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "it is a device, not a regular file";
    if (S_ISSOCK(st.st_mode))
        return "it is a socket, not a regular file";
    return "it is not a regular file";
}
