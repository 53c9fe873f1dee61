#include "platform/system/SysFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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
