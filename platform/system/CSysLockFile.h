// A lock on a file of its own, made when missing (a link or a second name of another file at its path is
// removed, never followed or locked: SysLockOwnFile), held from construction to destruction.
#pragma once

#include <string>

class CSysLockFile
{
public:
    // Takes the lock shared or exclusive, waiting for it; Held() says whether it was taken (errno then
    // tells why not).
    CSysLockFile(const std::string& path, bool exclusive);
    ~CSysLockFile();
    CSysLockFile(const CSysLockFile&) = delete;
    CSysLockFile& operator=(const CSysLockFile&) = delete;

    bool Held() const { return m_fd >= 0; }

private:
    int m_fd;
};
