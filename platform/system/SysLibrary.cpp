/*
 * Wraps the dl* calls for UTF-16 paths and turns null arguments away before they reach the loader.
 */
#include "platform/system/SysLibrary.h"

#include "platform/system/SysText.h"

#include <dlfcn.h>

void* SysLoadLibrary(const WCHAR* path)
{
    if (!path || !*path)
        return nullptr;
    // RTLD_NOW makes an unresolved function fail here, not at its first call.
    return ::dlopen(SysUtf16ToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* SysGetProcAddress(void* module, const char* name)
{
    if (!module || !name)
        return nullptr;
    return ::dlsym(module, name);
}

void SysFreeLibrary(void* module)
{
    if (module)
        ::dlclose(module);
}
