// A registry store in a text file (the form of CSysRegistryData.h), shared between processes.
//
// Every operation holds a mutex of this object; a write also holds a lock on "<path>.lock" from
// reading the file to replacing it, so writes of several processes lose nothing. A write goes to
// "<path>.tmp", is synced to disk and renamed over the file (over the target when the path is a
// symbolic link; SysFileReplace), and a write that fails is told in one line on stderr naming the file
// and the reason. So a reader (and a crash) always finds a whole file and reads need no lock. The
// parsed contents are kept between operations and the file is read anew only when it has changed
// (another size, modification or change time, or another file), so a write of another process is
// seen at once. A missing file is an empty registry; a path that is no regular file (a folder, a pipe,
// a device) cannot be read or written; lines that do not parse are skipped, and the file that holds
// them is first kept beside it as "<path>.unreadable" (numbered when taken), since a write drops them.
//
// A registry read as it is (the full-screen keeper's) writes nothing of its own accord: an empty path
// follows SysRegistryLocation(), which seeds nothing, and with no home there is no file at all; a key
// opened with creation comes into the file with its first value; and the copy of a file whose lines
// cannot be read is kept only before a write drops them.
#pragma once

#include "platform/system/CSysRegistryStore.h"

#include <cstdint>

struct stat;

class CSysFileRegistry : public CSysRegistryStore
{
public:
    // An empty path follows SysRegistryPath() at every operation (SysRegistryLocation() as it is).
    explicit CSysFileRegistry(std::string path = std::string(), bool asItIs = false);
    ~CSysFileRegistry() override;

    std::string Path() const;

    // Times the file was read and parsed (tests).
    unsigned ParseCount() const { return m_nParses.load(); }

protected:
    LONG Transact(bool write, const Action& action) override;
    LONG Sync() override;

private:
    // What tells one state of the file from another: all zero for a missing file.
    struct SStamp
    {
        uint64_t device, inode, size, modified, changed;
        bool operator==(const SStamp&) const = default;
    };

    static SStamp StampOf(const struct stat& st);
    // Brings the contents up to the file at path. False when it cannot be read.
    bool Load(const std::string& path);
    // Takes the writers' lock of path, on its lock file made when missing (never a link or a second
    // name of another file: SysLockOwnFile) and opened once per path and process. False on failure.
    bool LockFile(const std::string& path);

    std::string m_path;
    bool m_bAsItIs;
    std::mutex m_lock;
    CSysRegistryData m_data;
    bool m_bLoaded;
    std::string m_loadedPath;
    SStamp m_stamp;
    int m_lockFd;
    std::string m_lockPath;
    int m_lockPid;
    std::atomic<unsigned> m_nParses;
    // Read as it is: the text of the file held now when it has lines that cannot be read, and how many.
    std::string m_damagedText;
    size_t m_nDamagedLines;
};
