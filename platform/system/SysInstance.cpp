#include "platform/system/SysInstance.h"

#include "platform/system/SysRegistry.h"
#include "platform/system/SysText.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>

namespace
{
std::mutex g_lock;
int g_fd = -1;

// Next to the registry file, so that every program of one emulated device (and only those) shares it.
std::string LockFolder()
{
    std::string path = SysRegistryPath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

std::string SysRunOnceLockPath(const WCHAR* name)
{
    std::string safe;
    for (char c : SysUtf16ToUtf8(name ? name : u""))
    {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == '_';
        safe += ok ? c : '_';
    }
    std::string folder = LockFolder();
    if (folder.back() != '/')
        folder += '/';
    return folder + "fizzlo-" + safe + ".lock";
}

bool SysAcquireRunOnce(const WCHAR* name)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_fd >= 0)
        return true;
    std::string path = SysRunOnceLockPath(name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(fd);
        return false;
    }
    g_fd = fd;
    return true;
}

void SysReleaseRunOnce()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_fd >= 0)
    {
        ::close(g_fd);
        g_fd = -1;
    }
}
