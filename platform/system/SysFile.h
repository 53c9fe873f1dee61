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
    SYSFILE_CREATE = 2, // create or truncate a file for writing
    SYSFILE_UPDATE = 3, // open an existing file for reading and writing
};

// Paths are UTF-8 here; the Sys* functions below convert from UTF-16.
struct SSysFileOps
{
    // Opens regular files only: a folder, a pipe or a device is refused as if it were missing.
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

enum : int
{
    SYSREPLACE_OK = 0,
    SYSREPLACE_CANNOT_CREATE = 1, // the temporary file could not be made (or path's links followed)
    SYSREPLACE_WRITE_FAILED = 2,
    SYSREPLACE_RENAME_FAILED = 3,
};

// Replaces the file at the end of path's chain of links (a link stays a link) with the bytes: they go
// to that name followed by ".tmp", are synced, and the temporary file is renamed over the old one, which
// stays whole until then. Up to attempts tries, each failed one followed by a pause of pauseMs
// (SysSleep; none when pauseMs is 0); a retry starts again from an empty temporary file. A failure
// removes the temporary file and says so in one line on stderr that names path and the reason. Without
// sync the bytes are renamed into place unsynced: for files rewritten often whose loss costs nothing.
int SysFileReplace(const WCHAR* path, const void* data, size_t size, int attempts, DWORD pauseMs,
                   bool sync = true);

// Reads a whole file of at most maxSize bytes: S_OK; ERR_CANNOT_OPEN when it cannot be opened or read;
// ERR_BAD_DATA when it is empty or larger than maxSize; E_OUTOFMEMORY.
HRESULT SysFileReadAll(const WCHAR* path, int64_t maxSize, std::vector<BYTE>& bytes);
