// Loading program modules (shared libraries) and finding their entries.
#pragma once

#include "platform/Types.h"

// A handle of the loaded module, or null when it cannot be loaded. Paths are UTF-16.
void* SysLoadLibrary(const WCHAR* path);
// The address of an exported entry, or null.
void* SysGetProcAddress(void* module, const char* name);
void SysFreeLibrary(void* module);
