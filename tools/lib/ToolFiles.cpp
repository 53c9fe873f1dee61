/*
 * Moves whole files between memory and disk with POSIX descriptors, and turns each failed system
 * call into one message with the path and reason. A write first resolves the path to its real
 * target, then fills a temporary file in the same folder and renames it over that target. Since
 * closing or cleaning up can change errno, the reason for a failure is saved first.
 */
#include "tools/lib/ToolFiles.h"

#include "platform/system/SysFd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The result is false in both overloads, so a caller can report and leave in one return statement.
bool Fail(const char* what, const std::string& path, const char* reason, std::string* error)
{
    *error = std::string(what) + " " + path + ": " + reason;
    return false;
}

bool Fail(const char* what, const std::string& path, int reason, std::string* error)
{
    return Fail(what, path, std::strerror(reason), error);
}

// One write may take fewer bytes than asked, so the loop goes on from what was done: if 4 of 10
// bytes are taken, the next call offers 6 from offset 4. An interrupted call is repeated.
bool WriteAll(int fd, const void* data, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        ssize_t n = ::write(fd, (const char*)data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}
} // namespace

bool ToolReadFile(const std::string& path, std::string* data, std::string* error)
{
    data->clear();
    int fd = SysOpenFd(path.c_str(), O_RDONLY);
    if (fd < 0)
        return Fail("cannot read", path, errno, error);
    // A folder opens, and its first read fails with EISDIR.
    int reason = 0;
    char buffer[65536];
    while (reason == 0)
    {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            reason = errno;
        if (n <= 0)
            break;
        data->append(buffer, (size_t)n);
    }
    ::close(fd);
    if (reason != 0)
    {
        // Drops what was read before the failure, so a caller never gets part of a file.
        data->clear();
        return Fail("cannot read", path, reason, error);
    }
    return true;
}

bool ToolOutputTarget(const std::string& path, std::string* target, std::string* error)
{
    if (!SysFollowLinks(path, target))
        return Fail("cannot write", path, errno, error);
    struct stat st;
    if (::stat(target->c_str(), &st) != 0)
        return errno == ENOENT ? true : Fail("cannot write", path, errno, error); // a new file
    // The rename would otherwise put a regular file in the place of a device or pipe.
    if (!S_ISREG(st.st_mode))
        return Fail("cannot write", path, "not a regular file", error);
    return true;
}

bool ToolWriteFile(const std::string& path, const void* data, size_t size, std::string* error)
{
    std::string target;
    if (!ToolOutputTarget(path, &target, error))
        return false;
    // A new file gets the usual mode; a replaced one keeps its own.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // With the common mask 022 this gives 0644.
    mode_t mode = 0666 & ~mask;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0)
        mode = st.st_mode & 07777;

    // In the target's own folder, because rename cannot cross file systems. mkostemp replaces the
    // X characters in place, so temp then holds the real name.
    std::string temp = target + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail("cannot write", path, errno, error);
    // The data is synced before the rename, so the target's name does not come to stand for
    // contents still waiting to be written.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, data, size) && ::fsync(fd) == 0;
    int reason = errno;
    // Closing can report a late write error. It counts only when nothing failed earlier, which
    // keeps the first reason.
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        reason = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0)
    {
        ok = false;
        reason = errno;
    }
    if (!ok)
    {
        ::unlink(temp.c_str());
        return Fail("cannot write", path, reason, error);
    }
    return true;
}

bool ToolWriteFile(const std::string& path, const std::vector<unsigned char>& data, std::string* error)
{
    return ToolWriteFile(path, data.data(), data.size(), error);
}

bool ToolFlushStdout(const char* tool)
{
    // Cleared so that an old errno is not reported. If an earlier write set the stream's error
    // flag and this flush succeeds, errno may stay 0 and EIO stands in.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    int reason = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "%s: cannot write the standard output: %s\n", tool, std::strerror(reason));
    return false;
}
