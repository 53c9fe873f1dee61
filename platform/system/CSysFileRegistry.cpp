#include "platform/system/CSysFileRegistry.h"

#include "platform/system/SysFd.h"
#include "platform/system/SysFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
uint64_t Nanoseconds(const struct timespec& t)
{
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

// What failed, and the system's reason when there is one.
std::string Failure(const std::string& what, int error)
{
    return error != 0 ? what + " (" + std::strerror(error) + ")" : what;
}
// Keeps the text of a registry that has lines which cannot be read beside the registry's own name (in
// its folder, never beside the file a link there names) as "NAME.unreadable" (".unreadable.2", ... when
// taken), unless such a copy holds it already: the next write drops those lines.
void KeepDamagedText(const std::string& path, const std::string& text, size_t skipped)
{
    std::string kept;
    int result = SysKeepCopy(path, ".unreadable", text, &kept);
    if (result == 0)
        return;
    if (result > 0)
        std::fprintf(stderr,
                     "registry %s: %zu lines cannot be read and go at the next write; the file as it was "
                     "is kept as %s\n",
                     path.c_str(), skipped, kept.c_str());
    else
        std::fprintf(
            stderr, "registry %s: %zu lines cannot be read and go at the next write; it cannot be kept: %s\n",
            path.c_str(), skipped, errno == EEXIST ? "no free name" : std::strerror(errno));
}
} // namespace

CSysFileRegistry::SStamp CSysFileRegistry::StampOf(const struct stat& st)
{
    return SStamp{(uint64_t)st.st_dev, (uint64_t)st.st_ino, (uint64_t)st.st_size, Nanoseconds(st.st_mtim),
                  Nanoseconds(st.st_ctim)};
}

CSysFileRegistry::CSysFileRegistry(std::string path, bool asItIs)
    : m_path(std::move(path)), m_bAsItIs(asItIs), m_bLoaded(false), m_stamp{}, m_lockFd(-1), m_lockPid(0),
      m_nParses(0), m_nDamagedLines(0)
{
    SetKeysWithValues(asItIs);
}

CSysFileRegistry::~CSysFileRegistry()
{
    if (m_lockFd >= 0 && m_lockPid == ::getpid())
        ::close(m_lockFd);
}

std::string CSysFileRegistry::Path() const
{
    if (!m_path.empty())
        return m_path;
    return m_bAsItIs ? SysRegistryLocation() : SysRegistryPath();
}

bool CSysFileRegistry::LockFile(const std::string& path)
{
    std::string lockPath = path + ".lock";
    int pid = (int)::getpid();
    // A child process made by fork shares the parent's descriptor, and with it the parent's lock:
    // it opens one of its own.
    if (m_lockFd >= 0 && (m_lockPath != lockPath || m_lockPid != pid))
    {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    m_lockPath = lockPath;
    m_lockPid = pid;
    return SysLockOwnFile(&m_lockFd, lockPath.c_str(), O_RDWR, 0644, LOCK_EX);
}

bool CSysFileRegistry::Load(const std::string& path)
{
    const bool same = m_bLoaded && m_loadedPath == path;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
    {
        if (errno != ENOENT)
            return false;
        if (!same || m_stamp != SStamp{})
            m_data.Clear();
        m_stamp = SStamp{};
        m_damagedText.clear();
    }
    else
    {
        if (!S_ISREG(st.st_mode))
            return false;
        if (!same || StampOf(st) != m_stamp)
        {
            m_bLoaded = false;
            // Not blocking: the file may have been replaced by a pipe since the look above.
            int fd = SysOpenFd(path.c_str(), O_RDONLY | O_NONBLOCK);
            if (fd < 0)
                return false;
            std::string text;
            bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && SysReadFd(fd, &text);
            ::close(fd);
            if (!ok)
                return false;
            size_t skipped = m_data.Parse(text);
            m_damagedText.clear();
            if (skipped && m_bAsItIs)
            {
                m_damagedText = std::move(text);
                m_nDamagedLines = skipped;
            }
            else if (skipped)
                KeepDamagedText(path, text, skipped);
            ++m_nParses;
            m_stamp = StampOf(st);
        }
    }
    m_bLoaded = true;
    m_loadedPath = path;
    return true;
}

LONG CSysFileRegistry::Transact(bool write, const Action& action)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string path = Path();
    // Without a home a registry read as it is has no file, and nothing is made in the current folder.
    if (path.empty() && m_bAsItIs)
        return SYSREG_IO_ERROR;
    // A writer holds the lock while it reads, changes and replaces the file; the lock lives in a file
    // of its own, as the registry file itself is replaced by every write. A reader needs no lock: the
    // file it finds is always whole.
    int lockFd = -1;
    if (write)
    {
        errno = 0;
        if (!LockFile(path))
        {
            SysFileTellFailedSave(path, 0,
                                  Failure("its lock file " + path + ".lock cannot be used", errno).c_str());
            return SYSREG_IO_ERROR;
        }
        lockFd = m_lockFd;
    }

    LONG rc;
    errno = 0;
    if (!Load(path))
    {
        if (write)
        {
            const int error = errno;
            const char* reason = SysNotRegularReason(path);
            SysFileTellFailedSave(path, 0, reason ? reason : Failure("it cannot be read", error).c_str());
        }
        m_bLoaded = false;
        rc = SYSREG_IO_ERROR;
    }
    else
    {
        bool changed = false;
        rc = action(m_data, changed);
        if (write && changed)
        {
            // Replaced as every other file of the player's (a link stays a link, only a regular file is
            // replaced), in one try; a failure is told on stderr.
            const std::string text = m_data.Format();
            if (!m_damagedText.empty())
            {
                KeepDamagedText(path, m_damagedText, m_nDamagedLines);
                m_damagedText.clear();
            }
            struct stat st;
            if (SysFileReplaceUtf8(path, text.data(), text.size(), 1, 0) != SYSREPLACE_OK)
            {
                // The contents held now differ from the file: read it again next time.
                m_bLoaded = false;
                rc = SYSREG_IO_ERROR;
            }
            else if (::stat(path.c_str(), &st) == 0)
                m_stamp = StampOf(st);
            else
                m_bLoaded = false;
        }
    }
    if (lockFd >= 0)
        SysLockFd(lockFd, LOCK_UN);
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
