/*
 * Keeps a single running copy per name with an exclusive lock on a file beside the registry file.
 * The process that gets the lock leaves the descriptor open in g_fd and writes its process id into
 * the file; closing the descriptor, or the end of the process, gives the lock up. A second start
 * is refused by SysAcquireRunOnce and can then ask SysRunOnceHolder for that id.
 */
#include "platform/system/SysInstance.h"

#include "platform/system/SysFd.h"
#include "platform/system/SysRegistry.h"
#include "platform/system/SysText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>

namespace
{
std::mutex g_lock;
// -1 while this process holds no lock; read and written only under g_lock.
int g_fd = -1;

// Next to the registry file, so that every program of one emulated device (and only those) shares it.
std::string LockFolder()
{
    std::string path = SysRegistryLocation();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For a file right under the root, substr(0, 0) would be empty: "/reg" gives "/", "/a/reg"
    // gives "/a".
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

std::string SysRunOnceLockPath(const WCHAR* name)
{
    std::string safe;
    for (char c : SysUtf16ToUtf8(name ? name : u""))
    {
        // Tested byte by byte in UTF-8, so a two-byte letter becomes two underscores.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == '_';
        safe += ok ? c : '_';
    }
    std::string folder = LockFolder();
    if (folder.back() != '/')
        folder += '/';
    return folder + "fizzlo-" + safe + ".lock";
}

bool SysAcquireRunOnce(const WCHAR* name, std::string* error)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (error)
        error->clear();
    if (g_fd >= 0)
        return true;
    std::string path = SysRunOnceLockPath(name);
    int fd = -1;
    if (!SysLockOwnFile(&fd, path.c_str(), O_RDWR, 0600, LOCK_EX | LOCK_NB))
    {
        // Saved first, because close may change errno.
        int reason = errno;
        bool opened = fd >= 0;
        if (opened)
            ::close(fd);
        // Only a lock that another process holds means that another copy runs.
        if (opened && reason == EWOULDBLOCK)
            return false;
        if (error)
            *error = std::string(opened ? "cannot lock the lock file " : "cannot create the lock file ") +
                     path + ": " + std::strerror(reason);
        return false;
    }
    // Which process holds it, for a second start that looks for its windows.
    SysRewriteFd(fd, std::to_string(::getpid()) + "\n");
    g_fd = fd;
    return true;
}

int SysRunOnceHolder(const WCHAR* name)
{
    int fd = SysOpenExistingOwnFile(SysRunOnceLockPath(name).c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    std::string text;
    bool held = false;
    // The shared lock is only a probe and is dropped at once; it is refused while another
    // descriptor holds the exclusive lock.
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
        ::flock(fd, LOCK_UN);
    else
        held = errno == EWOULDBLOCK;
    // Read only while the lock is held: the file outlives its holder and would still show the old
    // id.
    bool read = held && SysReadFd(fd, &text, 32);
    ::close(fd);
    char* end = nullptr;
    long pid = read ? std::strtol(text.c_str(), &end, 10) : 0;
    // The newline proves that the id was written whole: "4711\n" gives 4711, "47" without it gives
    // 0.
    return read && end != text.c_str() && *end == '\n' && pid > 0 && pid <= 0x7FFFFFFF ? (int)pid : 0;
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
