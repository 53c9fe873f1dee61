#include "platform/system/SysFd.h"

#include <cerrno>
#include <climits>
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
