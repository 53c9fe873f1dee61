#include "platform/system/CSysFileRegistry.h"

#include "platform/system/SysFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The whole file; a missing file is empty. False when it exists and cannot be read.
bool ReadWhole(const std::string& path, std::string* text)
{
    text->clear();
    int fd = SysOpenFd(path.c_str(), O_RDONLY);
    if (fd < 0)
        return errno == ENOENT;
    bool ok = SysReadFd(fd, text);
    ::close(fd);
    return ok;
}

// Writes a temporary file, syncs it and renames it over path.
bool ReplaceFile(const std::string& path, const std::string& text)
{
    std::string temp = path + ".tmp";
    int fd = SysOpenFd(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool ok = SysRewriteFd(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}
} // namespace

CSysFileRegistry::CSysFileRegistry(std::string path) : m_path(std::move(path)) {}

std::string CSysFileRegistry::Path() const
{
    return m_path.empty() ? SysRegistryPath() : m_path;
}

LONG CSysFileRegistry::Transact(bool write, const Action& action)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string path = Path();
    // The lock lives in a file of its own: the registry file itself is replaced by every write.
    int lockFd = SysOpenFd((path + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
    if (lockFd < 0 && write)
        return SYSREG_IO_ERROR;
    if (lockFd >= 0 && !SysLockFd(lockFd, write ? LOCK_EX : LOCK_SH))
    {
        ::close(lockFd);
        return SYSREG_IO_ERROR;
    }

    LONG rc;
    std::string text;
    if (!ReadWhole(path, &text))
    {
        rc = SYSREG_IO_ERROR;
    }
    else
    {
        CSysRegistryData data;
        data.Parse(text);
        bool changed = false;
        rc = action(data, changed);
        if (write && changed && !ReplaceFile(path, data.Format()))
            rc = SYSREG_IO_ERROR;
    }
    if (lockFd >= 0)
        ::close(lockFd);
    return rc;
}

LONG CSysFileRegistry::Sync()
{
    std::string path = Path();
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = SysOpenFd(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return SYSREG_IO_ERROR;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok ? SYSREG_OK : SYSREG_IO_ERROR;
}
