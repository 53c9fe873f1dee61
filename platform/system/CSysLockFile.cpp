/*
 * Ties a file lock to an object's lifetime; a failed lock leaves no open descriptor.
 */
#include "platform/system/CSysLockFile.h"

#include "platform/system/SysFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CSysLockFile::CSysLockFile(const std::string& path, bool exclusive) : m_fd(-1)
{
    if (!SysLockOwnFile(&m_fd, path.c_str(), O_RDWR, 0644, exclusive ? LOCK_EX : LOCK_SH) && m_fd >= 0)
    {
        // close may overwrite errno, which callers read after a failure.
        int error = errno;
        ::close(m_fd);
        m_fd = -1;
        errno = error;
    }
}

CSysLockFile::~CSysLockFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
