// Small helpers over file descriptors for the platform layer's shared files.
#pragma once

#include <string>
#include <sys/types.h>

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
// Why the thing at the end of path's links is no file to replace or put aside: "it is a folder, not a
// regular file", and the same for a pipe, a device and a socket, else "it is not a regular file". Null
// for a regular file and when nothing is there (or the links cannot be followed).
const char* SysNotRegularReason(const std::string& path);
