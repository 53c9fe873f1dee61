/*
 * Mounts a size-limited tmpfs for a test and can fill it up. A failed mount does not throw: it
 * leaves a message and the mounted flag false, and the destructor then unmounts nothing.
 */
#include "tests/support/CTestTmpfs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

CTestTmpfs::CTestTmpfs(const std::filesystem::path& folder, int kib) : m_Path(folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string options = "size=" + std::to_string(kib) + "k,mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
        m_bMounted = true;
    else
        m_strError = std::string("cannot mount a tmpfs on ") + folder.string() + ": " + std::strerror(errno);
}

CTestTmpfs::~CTestTmpfs()
{
    // A lazy unmount takes the folder out of the tree even while a file on it is still open.
    if (m_bMounted)
        ::umount2(m_Path.c_str(), MNT_DETACH);
}

// The filler file stays behind, so the disk is still full after the return.
bool CTestTmpfs::Fill() const
{
    int fd = ::open((m_Path / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::vector<char> block(4096, 'x');
    bool full = false;
    for (;;)
    {
        ssize_t n = ::write(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // Only ENOSPC counts as full; any other write error makes the result false.
            full = n < 0 && errno == ENOSPC;
            break;
        }
    }
    // Smaller pieces take what a whole block did not.
    while (full && ::write(fd, block.data(), 1) == 1)
        ;
    ::close(fd);
    return full;
}
