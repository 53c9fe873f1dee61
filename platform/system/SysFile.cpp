#include "platform/system/SysFile.h"

#include "platform/system/SysFd.h"
#include "platform/system/SysText.h"
#include "platform/system/SysTime.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
SYSFILE PosixOpen(const char* path, int mode)
{
    int flags = O_CLOEXEC;
    switch (mode)
    {
    case SYSFILE_READ:
        flags |= O_RDONLY;
        break;
    case SYSFILE_CREATE:
        // Never through a link or into a file that is there: O_EXCL makes the file new.
        flags |= O_WRONLY | O_CREAT | O_EXCL;
        break;
    case SYSFILE_UPDATE:
        flags |= O_RDWR;
        break;
    default:
        return SYSFILE_INVALID;
    }
    // Only regular files: a pipe would block the open (and every read) until another process
    // writes to it, and opening a device may do something of its own, so what is no regular file is
    // refused like a missing file without being opened; the open does not wait either, for one put
    // there meanwhile.
    struct stat st;
    if (mode != SYSFILE_CREATE && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode))
    {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return SYSFILE_INVALID;
    }
    int fd;
    do
    {
        fd = ::open(path, flags | O_NONBLOCK, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return SYSFILE_INVALID;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    {
        ::close(fd);
        return SYSFILE_INVALID;
    }
    return fd;
}

void PosixClose(SYSFILE file)
{
    if (file >= 0)
        ::close((int)file);
}

int64_t PosixRead(SYSFILE file, void* buffer, size_t count)
{
    size_t done = 0;
    while (done < count)
    {
        ssize_t n = ::read((int)file, (char*)buffer + done, count - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += (size_t)n;
    }
    return (int64_t)done;
}

int64_t PosixWrite(SYSFILE file, const void* buffer, size_t count)
{
    size_t done = 0;
    while (done < count)
    {
        ssize_t n = ::write((int)file, (const char*)buffer + done, count - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += (size_t)n;
    }
    return (int64_t)done;
}

bool PosixSeek(SYSFILE file, int64_t position)
{
    return position >= 0 && ::lseek((int)file, (off_t)position, SEEK_SET) == (off_t)position;
}

int64_t PosixSize(SYSFILE file)
{
    struct stat st;
    if (fstat((int)file, &st) != 0)
        return -1;
    return (int64_t)st.st_size;
}

bool PosixTruncate(SYSFILE file, int64_t size)
{
    return ::ftruncate((int)file, (off_t)size) == 0;
}

bool PosixSync(SYSFILE file)
{
    return ::fsync((int)file) == 0;
}

bool PosixRemove(const char* path)
{
    return ::unlink(path) == 0;
}

bool PosixRename(const char* from, const char* to)
{
    return ::rename(from, to) == 0;
}

// Makes the temporary file of target at the first free name of "TARGET.tmp", "TARGET.tmp.2", ... up to
// ".100", each made exclusively: nothing that is there is removed or written. When it fails, errno, or 0
// and the reason in why.
SYSFILE CreateFreeTemporary(const SSysFileOps& ops, const std::string& target, std::string* temporary,
                            std::string* why)
{
    for (int n = 1; n <= 100; ++n)
    {
        *temporary = target + ".tmp" + (n > 1 ? "." + std::to_string(n) : std::string());
        errno = 0;
        SYSFILE f = ops.pfnOpen(temporary->c_str(), SYSFILE_CREATE);
        if (f != SYSFILE_INVALID || errno != EEXIST)
            return f;
    }
    *why = "no name is free for its temporary file beside " + target + " (" + target + ".tmp, " + target +
           ".tmp.2, ... up to .100 are all taken)";
    errno = 0;
    return SYSFILE_INVALID;
}

// Makes the temporary file of target at "TARGET.tmp": whatever is at that name goes first (a save cut
// short, or a link planted there, as a link; anything else is put aside), so that the new file is made
// there and nowhere else. What can be neither removed nor put aside (someone else's, in a folder shared
// with others) stays, and the temporary takes the next free name instead, as beside a link's target;
// stderr says so. When it fails, errno, or 0 and the reason in why.
SYSFILE CreateOwnTemporary(const SSysFileOps& ops, const std::string& target, std::string* temporary,
                           std::string* why)
{
    *temporary = target + ".tmp";
    std::string blocked;
    if (SysClearOwnTemporary(*temporary, &blocked))
    {
        errno = 0;
        return ops.pfnOpen(temporary->c_str(), SYSFILE_CREATE);
    }
    SYSFILE f = CreateFreeTemporary(ops, target, temporary, why);
    if (f != SYSFILE_INVALID)
    {
        std::fprintf(stderr, "%s; the save goes on through %s\n", blocked.c_str(), temporary->c_str());
        return f;
    }
    // The first obstacle is told, with the last one when it is another.
    if (why->empty() && errno != 0 && blocked.find(std::strerror(errno)) == std::string::npos)
        *why = *temporary + " cannot be made: " + std::strerror(errno);
    if (!blocked.empty())
        *why = why->empty() ? blocked : blocked + "; " + *why;
    if (!why->empty())
        errno = 0;
    return SYSFILE_INVALID;
}

void Pause(DWORD milliseconds)
{
    if (milliseconds > 0)
        SysSleep(milliseconds);
}

const SSysFileOps g_PosixOps = {PosixOpen, PosixClose,    PosixRead, PosixWrite,  PosixSeek,
                                PosixSize, PosixTruncate, PosixSync, PosixRemove, PosixRename};

std::atomic<const SSysFileOps*> g_pOps{&g_PosixOps};
} // namespace

const SSysFileOps& SysDefaultFileOps()
{
    return g_PosixOps;
}

void SysSetFileOps(const SSysFileOps* ops)
{
    g_pOps.store(ops ? ops : &g_PosixOps);
}

const SSysFileOps& SysFileOps()
{
    return *g_pOps.load();
}

SYSFILE SysFileOpen(const WCHAR* path, int mode)
{
    if (!path)
        return SYSFILE_INVALID;
    return SysFileOps().pfnOpen(SysUtf16ToUtf8(path).c_str(), mode);
}

void SysFileClose(SYSFILE file)
{
    if (file != SYSFILE_INVALID)
        SysFileOps().pfnClose(file);
}

int64_t SysFileRead(SYSFILE file, void* buffer, size_t count)
{
    return SysFileOps().pfnRead(file, buffer, count);
}

int64_t SysFileWrite(SYSFILE file, const void* buffer, size_t count)
{
    return SysFileOps().pfnWrite(file, buffer, count);
}

bool SysFileSeek(SYSFILE file, int64_t position)
{
    return SysFileOps().pfnSeek(file, position);
}

int64_t SysFileSize(SYSFILE file)
{
    return SysFileOps().pfnSize(file);
}

bool SysFileTruncate(SYSFILE file, int64_t size)
{
    return SysFileOps().pfnTruncate(file, size);
}

bool SysFileSync(SYSFILE file)
{
    return SysFileOps().pfnSync(file);
}

bool SysFileRemove(const WCHAR* path)
{
    return path && SysFileOps().pfnRemove(SysUtf16ToUtf8(path).c_str());
}

bool SysFileRename(const WCHAR* from, const WCHAR* to)
{
    return from && to && SysFileOps().pfnRename(SysUtf16ToUtf8(from).c_str(), SysUtf16ToUtf8(to).c_str());
}

bool SysFileFollowLinks(const WCHAR* path, std::u16string* end)
{
    std::string target;
    if (!path || !end || !SysFollowLinks(SysUtf16ToUtf8(path), &target))
        return false;
    *end = SysUtf8ToUtf16(target.c_str());
    return true;
}

bool SysFileExists(const WCHAR* path)
{
    struct stat st;
    return path && ::stat(SysUtf16ToUtf8(path).c_str(), &st) == 0;
}

const char* SysFileNotRegular(const WCHAR* path)
{
    return path ? SysNotRegularReason(SysUtf16ToUtf8(path)) : nullptr;
}

void SysFileTellFailedSave(const std::string& path, int error, const char* step)
{
    std::fprintf(stderr, "could not save %s: %s\n", path.c_str(), error != 0 ? std::strerror(error) : step);
}

int SysFileReplace(const WCHAR* path, const void* data, size_t size, int attempts, DWORD pauseMs, bool sync,
                   bool putAsideInTheWay)
{
    return SysFileReplaceUtf8(path ? SysUtf16ToUtf8(path) : std::string(), data, size, attempts, pauseMs,
                              sync, putAsideInTheWay);
}

int SysFileReplaceUtf8(const std::string& path, const void* data, size_t size, int attempts, DWORD pauseMs,
                       bool sync, bool putAsideInTheWay)
{
    const auto tellStays = [&path](const char* reason) {
        const std::string why = std::string(reason) + ", and it cannot be put aside: " +
                                (errno == EEXIST ? "no name is free for it" : std::strerror(errno));
        SysFileTellFailedSave(path, 0, why.c_str());
        return SYSREPLACE_CANNOT_CREATE;
    };
    // A link at a file of the game's own that leads nowhere a file can be made would fail every save: it
    // is put aside as a link, and the file is made new.
    errno = 0;
    if (putAsideInTheWay && !path.empty() && !SysPutAsideLinkToNowhere(path))
        return tellStays("it is a link that leads nowhere");
    std::string target;
    errno = 0;
    if (path.empty() || !SysFollowLinks(path, &target))
    {
        SysFileTellFailedSave(path, errno, "its links cannot be followed");
        return SYSREPLACE_CANNOT_CREATE;
    }
    // A pipe or a device there is never written nor replaced: at a file of the game's own it is put
    // aside (a link to it as a link), and the file is made new.
    if (const char* reason = SysNotRegularReason(target))
    {
        if (!putAsideInTheWay)
        {
            SysFileTellFailedSave(path, 0, reason);
            return SYSREPLACE_CANNOT_CREATE;
        }
        errno = 0;
        if (!SysPutAsideInTheWay(path))
            return tellStays(reason);
        target = path;
    }
    const SSysFileOps& ops = SysFileOps();
    // Beside the player's own file a temporary of that name is the game's (a save cut short, or a link
    // planted there) and is replaced; beside the file a link names, what is there may be someone else's.
    const bool linked = target != path;
    std::string temporary;
    SYSFILE f = SYSFILE_INVALID;
    bool written = false;
    bool rewind = false;
    int error = 0;
    const char* step = "the temporary file cannot be created";
    std::string why;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // The pause comes between two tries, never after the last one.
        if (attempt > 0)
            Pause(pauseMs);
        if (f == SYSFILE_INVALID)
        {
            why.clear();
            f = linked ? CreateFreeTemporary(ops, target, &temporary, &why)
                       : CreateOwnTemporary(ops, target, &temporary, &why);
            if (f == SYSFILE_INVALID)
            {
                error = errno;
                continue;
            }
        }
        // A retry starts again from an empty file, so a partial first write leaves nothing behind.
        errno = 0;
        bool ready = !rewind || (ops.pfnSeek(f, 0) && ops.pfnTruncate(f, 0));
        if (ready && ops.pfnWrite(f, data, size) == (int64_t)size && (!sync || ops.pfnSync(f)))
        {
            written = true;
            break;
        }
        error = errno;
        step = "writing failed";
        rewind = true;
    }
    if (f == SYSFILE_INVALID)
    {
        SysFileTellFailedSave(path, error, why.empty() ? step : why.c_str());
        return SYSREPLACE_CANNOT_CREATE;
    }
    ops.pfnClose(f);
    if (!written)
    {
        ops.pfnRemove(temporary.c_str());
        SysFileTellFailedSave(path, error, step);
        return SYSREPLACE_WRITE_FAILED;
    }
    // rename replaces the old file atomically: it stays whole until the new one is in place.
    errno = 0;
    if (ops.pfnRename(temporary.c_str(), target.c_str()))
        return SYSREPLACE_OK;
    error = errno;
    ops.pfnRemove(temporary.c_str());
    SysFileTellFailedSave(path, error, "the temporary file cannot be renamed over it");
    return SYSREPLACE_RENAME_FAILED;
}

bool SysFilePutAside(const WCHAR* path, const char* what)
{
    const std::string shown = path ? SysUtf16ToUtf8(path) : std::string();
    std::string target;
    struct stat st;
    errno = 0;
    const char* reason = nullptr;
    if (!SysFollowLinks(shown, &target))
        reason = errno != 0 ? std::strerror(errno) : "its links cannot be followed";
    else if (::lstat(target.c_str(), &st) != 0)
        return true; // gone meanwhile: nothing to keep
    else if (SysNotRegularReason(target) != nullptr)
    {
        // What is no regular file is never opened, nor renamed through a link: it goes aside itself, or
        // the link at the file's name does.
        errno = 0;
        if (SysPutAsideInTheWay(shown))
            return true;
        reason = errno == EEXIST ? "no free name"
                 : errno != 0    ? std::strerror(errno)
                                 : "it cannot be renamed";
    }
    std::string kept;
    if (reason == nullptr && !SysFreeAsideName(target, &kept))
        reason = "no free name";
    if (reason == nullptr)
    {
        errno = 0;
        if (SysFileOps().pfnRename(target.c_str(), kept.c_str()))
        {
            std::fprintf(stderr, "%s %s could not be read; it is kept as %s\n", what, shown.c_str(),
                         kept.c_str());
            return true;
        }
        reason = errno != 0 ? std::strerror(errno) : "it cannot be renamed";
    }
    std::fprintf(stderr, "%s %s could not be read and cannot be put aside (%s); it is not saved\n", what,
                 shown.c_str(), reason);
    return false;
}

HRESULT SysFileReadAll(const WCHAR* path, int64_t maxSize, std::vector<BYTE>& bytes)
{
    bytes.clear();
    SYSFILE file = SysFileOpen(path, SYSFILE_READ);
    if (file == SYSFILE_INVALID)
        return ERR_CANNOT_OPEN;
    int64_t size = SysFileSize(file);
    HRESULT hr = S_OK;
    if (size < 0)
        hr = ERR_CANNOT_OPEN;
    else if (size == 0 || size > maxSize)
        hr = ERR_BAD_DATA;
    else
    {
        try
        {
            bytes.resize((size_t)size);
            if (SysFileRead(file, bytes.data(), bytes.size()) != size)
                hr = ERR_CANNOT_OPEN;
        }
        catch (const std::bad_alloc&)
        {
            hr = E_OUTOFMEMORY;
        }
    }
    SysFileClose(file);
    if (FAILED(hr))
        bytes.clear();
    return hr;
}
