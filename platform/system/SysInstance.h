// Single instance: a named lock that the first process holds until it ends.
#pragma once

#include "platform/Types.h"

#include <string>

// Takes the lock of that name without waiting. True when this process now holds it (or held it already).
// False when another process holds it (error, when given, is then emptied) or when the lock file cannot
// be made or locked (error then names the path and the reason). The lock ends with the process. The
// holder's process id is written into the lock file.
bool SysAcquireRunOnce(const WCHAR* name, std::string* error = nullptr);

// The process that holds the lock of that name (it writes its id into the lock file), or 0 when no
// process holds it or the id cannot be read.
int SysRunOnceHolder(const WCHAR* name);

// Gives up the lock this process holds (tests only; the game keeps it until it ends).
void SysReleaseRunOnce();

// The lock file of a name: unsafe characters of the name are replaced. It lies in the folder of the
// registry file (SysRegistry.h), so tests that name their own registry stay apart.
std::string SysRunOnceLockPath(const WCHAR* name);
