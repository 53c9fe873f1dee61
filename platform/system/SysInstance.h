// Single instance: a named lock that the first process holds until it ends.
#pragma once

#include "platform/Types.h"

#include <string>

// Takes the lock of that name without waiting. True when this process now holds it (or held it already);
// false when another process holds it or the lock file cannot be made. The lock ends with the process.
bool SysAcquireRunOnce(const WCHAR* name);

// Gives up the lock this process holds (tests only; the game keeps it until it ends).
void SysReleaseRunOnce();

// The lock file of a name: unsafe characters of the name are replaced. It lies in the folder of the
// registry file (SysRegistry.h), so tests that name their own registry stay apart.
std::string SysRunOnceLockPath(const WCHAR* name);
