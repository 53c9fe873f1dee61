// File operations behind a replaceable table, so that tests can make single calls fail.
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

typedef intptr_t SYSFILE;
constexpr SYSFILE SYSFILE_INVALID = -1;

enum : int
{
    SYSFILE_READ = 1,   // open an existing file for reading
    SYSFILE_CREATE = 2, // create a new file for writing (fails when anything is at the path, a link too)
    SYSFILE_UPDATE = 3, // open an existing file for reading and writing
};

// Paths are UTF-8 here; the Sys* functions below convert from UTF-16.
struct SSysFileOps
{
    // Opens regular files only: a folder, a pipe or a device is refused as if it were missing, and
    // never opened.
    SYSFILE (*pfnOpen)(const char* path, int mode);
    void (*pfnClose)(SYSFILE file);
    // Bytes read (fewer only at the end of the file), or -1.
    int64_t (*pfnRead)(SYSFILE file, void* buffer, size_t count);
    // Bytes written, or -1.
    int64_t (*pfnWrite)(SYSFILE file, const void* buffer, size_t count);
    bool (*pfnSeek)(SYSFILE file, int64_t position);
    int64_t (*pfnSize)(SYSFILE file);
    bool (*pfnTruncate)(SYSFILE file, int64_t size);
    bool (*pfnSync)(SYSFILE file);
    bool (*pfnRemove)(const char* path);
    // Replaces an existing target atomically.
    bool (*pfnRename)(const char* from, const char* to);
};

const SSysFileOps& SysDefaultFileOps();
// Installs a table (null restores the default). The table must outlive its use.
void SysSetFileOps(const SSysFileOps* ops);
const SSysFileOps& SysFileOps();

SYSFILE SysFileOpen(const WCHAR* path, int mode);
void SysFileClose(SYSFILE file);
int64_t SysFileRead(SYSFILE file, void* buffer, size_t count);
int64_t SysFileWrite(SYSFILE file, const void* buffer, size_t count);
bool SysFileSeek(SYSFILE file, int64_t position);
int64_t SysFileSize(SYSFILE file);
bool SysFileTruncate(SYSFILE file, int64_t size);
bool SysFileSync(SYSFILE file);
bool SysFileRemove(const WCHAR* path);
bool SysFileRename(const WCHAR* from, const WCHAR* to);

// The end of the chain of symbolic links that starts at path (path itself when it is no link; the end
// need not exist). False when a link cannot be read or the chain is too long.
bool SysFileFollowLinks(const WCHAR* path, std::u16string* end);
// Whether something exists at path (a link counts by what it points to).
bool SysFileExists(const WCHAR* path);
// Why the thing at the end of path's links is no file to replace or put aside ("it is a pipe, not a
// regular file"); null for a regular file and when nothing is there.
const char* SysFileNotRegular(const WCHAR* path);

enum : int
{
    SYSREPLACE_OK = 0,
    SYSREPLACE_CANNOT_CREATE = 1, // the temporary file could not be made, path's links could not be
                                  // followed, or their end is no regular file
    SYSREPLACE_WRITE_FAILED = 2,
    SYSREPLACE_RENAME_FAILED = 3,
};

// Replaces the file at the end of path's chain of links (a link stays a link) with the bytes: they go
// to a temporary file, are synced, and the temporary file is renamed over the old one, which stays whole
// until then. The temporary file is always made new, never through a link: for a path that is no link
// it is path followed by ".tmp" (a file or a link there is removed first, a link as a link; anything
// else there, a folder, a pipe, a socket or a device, is put aside untouched as "PATH.tmp.unreadable",
// numbered when taken, and told on stderr: SysClearOwnTemporary; what can be neither removed nor put
// aside, someone else's in a folder shared with others, stays, and the temporary takes the next free
// name as below, told on stderr); beside the file a link names, where what is there may be someone
// else's, it is the first free name of "TARGET.tmp", "TARGET.tmp.2", ... up to ".100", and nothing there
// is removed (with none free, the failure says so). Only a regular file (or nothing) is replaced: a
// folder, a pipe or a device there is left as it is, unless putAsideInTheWay (a file of the game's own):
// then it is put aside, or the link at path that leads to it (SysPutAsideInTheWay), and so is a link
// there that leads nowhere a file can be made (SysPutAsideLinkToNowhere), and the file made new. Up to
// attempts tries with a pause of pauseMs (SysSleep; none when pauseMs is 0) between two of them; a retry
// starts again from an empty temporary file. A failure removes the temporary file and says so in one
// line on stderr that names path and the reason. Without sync the bytes are renamed into place unsynced:
// for files rewritten often whose loss costs nothing.
int SysFileReplace(const WCHAR* path, const void* data, size_t size, int attempts, DWORD pauseMs,
                   bool sync = true, bool putAsideInTheWay = false);
// The same for a path in UTF-8 (the platform layer's own files).
int SysFileReplaceUtf8(const std::string& path, const void* data, size_t size, int attempts, DWORD pauseMs,
                       bool sync = true, bool putAsideInTheWay = false);
// The line on stderr about a file that could not be saved: "could not save PATH: REASON", the reason
// being the system's for error, or step when error is 0.
void SysFileTellFailedSave(const std::string& path, int error, const char* step);

// Puts aside a file that could not be read, so that a new one can take its place: the file at the end
// of path's links is renamed to the first free name of "FILE.unreadable", "FILE.unreadable.2", ... up to
// ".100", and stderr is told, naming it what (e.g. "high-score table") and path. What is no regular file
// (a folder, a pipe, a socket, a device) is never opened nor renamed through a link: it goes aside
// itself as "PATH.unreadable", or the link at path that leads to it does, told as in the way
// (SysPutAsideInTheWay). True when it was put aside or is gone; false, also told, when it stays: no
// name is free or the rename fails.
bool SysFilePutAside(const WCHAR* path, const char* what);

// Reads a whole file of at most maxSize bytes: S_OK; ERR_CANNOT_OPEN when it cannot be opened or read;
// ERR_BAD_DATA when it is empty or larger than maxSize; E_OUTOFMEMORY.
HRESULT SysFileReadAll(const WCHAR* path, int64_t maxSize, std::vector<BYTE>& bytes);
