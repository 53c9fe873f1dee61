// Small helpers over file descriptors for the platform layer's shared files.
#pragma once

#include <string>
#include <sys/types.h>

struct stat;

// open() with O_CLOEXEC added, retried after interruptions; -1 on failure (errno set).
int SysOpenFd(const char* path, int flags, mode_t mode = 0);
// flock() retried after interruptions.
bool SysLockFd(int fd, int operation);
// Reads from offset 0 to the end (at most limit bytes); false on a read error.
bool SysReadFd(int fd, std::string* text, size_t limit = (size_t)-1);
// Writes all of text at offset 0 and cuts the file there.
bool SysRewriteFd(int fd, const std::string& text);
// The end of the chain of symbolic links that starts at path (path itself when it is no link; the
// end need not exist). False, with errno set, when a link cannot be read or the chain is too long.
bool SysFollowLinks(const std::string& path, std::string* end);
// Opens a file of the program's own at path for locking or writing, made when missing (mode), never
// through a link and never a second name of another file: a symbolic link there, or a regular file with
// more than one name (a hard link), is removed as a name and the file made anew. Only a regular file is
// opened, and only while it has that one name; -1 with errno set otherwise (EISDIR for a folder, EINVAL
// for a pipe, a device or a socket, which are left as they are). flags give the access (O_RDWR,
// O_WRONLY).
int SysOpenOwnFile(const char* path, int flags, mode_t mode);
// Opens an existing regular file of the program's own at path (flags O_RDONLY or O_RDWR), never
// through a link, never a pipe, a device or a socket, and never a file with another name as well; -1
// with errno set otherwise (ELOOP for a link, EMLINK for a file with more names).
int SysOpenExistingOwnFile(const char* path, int flags);
// Whether the file open on fd is the one at path, a regular file with no other name.
bool SysIsOwnFileAt(int fd, const char* path);
// Locks a file of the program's own at path with flock()'s operation (LOCK_NB: without waiting). *fd
// is the file open (SysOpenOwnFile, with flags and mode), or -1 to open it. The file locked must still
// be the one at path, with no other name: one that lost its name to another file, or got a second
// name, locks nobody else out, so it is closed and the file at path opened and locked anew. False with
// errno set (EWOULDBLOCK: another process holds the lock) when it is not locked; *fd is then -1 when
// the file could not be opened, and stays open when only the lock failed.
bool SysLockOwnFile(int* fd, const char* path, int flags, mode_t mode, int operation);
// Is called by SysLockOwnFile with the file open, before each lock is taken (tests: what other
// processes do meanwhile); null restores none.
typedef void (*PFN_SYS_BEFORE_LOCK)(const char* path);
void SysSetBeforeLockHook(PFN_SYS_BEFORE_LOCK hook);
// Makes a folder of the program's own at path (mode) unless one is there: a symbolic link there is
// removed as a link first. False with errno set when no folder is there afterwards (ENOTDIR when
// something else is in the way).
bool SysMakeOwnFolder(const std::string& path, mode_t mode);
// Removes what is at path as the program's own leftover: a link as a link, a file, a pipe, or a
// folder with the entries directly in it (none of them followed; a folder within stays, and so does
// the folder then). True when nothing is left there.
bool SysRemoveLeftover(const std::string& path);
// The first name of "PATH.unreadable", "PATH.unreadable.2", ... up to ".100" at which nothing is (a
// link counts); false when none is free.
bool SysFreeAsideName(const std::string& path, std::string* aside);
// What st (of lstat) is, as the player is told: "it is a link", "it is a file", "it is a folder", "it
// is a pipe", "it is a socket", "it is a device".
const char* SysEntryKind(const struct stat& st);
// Renames what is at path itself (never followed; a folder keeps what is in it) to the first free name
// of "PATH.unreadable", "PATH.unreadable.2", ... up to ".100", and says on stderr "PATH is in the way
// (WHY); it is kept as ASIDE". False, with errno set (EEXIST when no name is free), when it stays.
bool SysPutEntryAside(const std::string& path, const char* why);
// Puts aside what is in the way of a file of the program's own at path: anything but a regular file, a
// link to one or to nothing. A folder, a pipe, a socket or a device there is renamed itself; a link
// whose chain ends at one of them is renamed as a link, and what it points to is never opened, renamed
// or changed. Told as SysPutEntryAside tells it ("it is a pipe", "it is a link to a pipe"). True when
// nothing is in the way (also when the name or its links cannot be looked at); false, with errno set,
// when it stays.
bool SysPutAsideInTheWay(const std::string& path);
// Puts aside a link at path that leads nowhere a file can be made: its chain goes round in a circle (or
// is too long), or ends in a folder that is not there. The link is renamed as a link, as
// SysPutEntryAside does it ("it is a link that leads nowhere"). True when no such link is there; false,
// with errno set, when it stays.
bool SysPutAsideLinkToNowhere(const std::string& path);
// Frees the name of a temporary file of the program's own for a new file: a file or a link there (a
// save cut short, a link planted) is removed, a link as a link; anything else (a folder, a pipe, a
// socket, a device) is put aside as in the way, told by what it is (SysPutEntryAside). False when
// something stays there (someone else's, in a folder shared with others), with the reason in words in
// reason, or, without reason, told on stderr; true otherwise (also when the name cannot be looked at:
// making the file there then fails with the system's reason).
bool SysClearOwnTemporary(const std::string& path, std::string* reason = nullptr);
// Writes text to a new file at path, created exclusively (never through a link) and synced: true when
// written, or when something was there already (existed, kept as it is). A file cut short is removed.
bool SysWriteNewFile(const std::string& path, const std::string& text, mode_t mode, bool* existed);
// Keeps text as a new file "PATH" + suffix (+ ".2", ".3", ... up to ".100" when taken), made
// exclusively (never through a link) and synced: 1 when written, 0 when such a copy holds the text
// already (kept names the copy either way), -1 with errno set when it cannot be kept.
int SysKeepCopy(const std::string& path, const std::string& suffix, const std::string& text,
                std::string* kept);
// Why the thing at the end of path's links is no file to replace or put aside: "it is a folder, not a
// regular file", and the same for a pipe, a device and a socket, else "it is not a regular file". Null
// for a regular file and when nothing is there (or the links cannot be followed).
const char* SysNotRegularReason(const std::string& path);
