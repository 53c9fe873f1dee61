#include "platform/system/SysFile.h"

#include "platform/system/SysText.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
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
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case SYSFILE_UPDATE:
        flags |= O_RDWR;
        break;
    default:
        return SYSFILE_INVALID;
    }
    // Only regular files: a pipe would block the open (and every read) until another process
    // writes to it, so the open does not wait, and anything else is refused like a missing file.
    int fd;
    do
    {
        fd = ::open(path, flags | O_NONBLOCK, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return SYSFILE_INVALID;
    struct stat st;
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
