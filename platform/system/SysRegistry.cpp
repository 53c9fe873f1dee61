/*
 * Forwards the registry operations to one current store, either the one installed with
 * SysRegSetStore or a default file store. The store is looked up again on every call, so a key has
 * to be used and closed while the store that opened it is still current.
 */
#include "platform/system/SysRegistry.h"

#include "platform/system/CSysFileRegistry.h"
#include "platform/system/SysDataFolder.h"

#include <cstdlib>

namespace
{
std::atomic<CSysRegistryStore*> g_pStore{nullptr};

// The static store is built on the first call that needs it, so a store installed before any
// operation keeps the default one from being created.
CSysRegistryStore& DefaultStore()
{
    static CSysFileRegistry store;
    return store;
}
} // namespace

std::string SysRegistryPath()
{
    const char* path = getenv("FIZZLO_REGISTRY");
    if (path && *path)
        return path;
    return SysDefaultRegistryPath();
}

std::string SysRegistryLocation()
{
    const char* path = getenv("FIZZLO_REGISTRY");
    if (path && *path)
        return path;
    return SysDefaultRegistryLocation();
}

CSysRegistryStore& SysRegStore()
{
    CSysRegistryStore* store = g_pStore.load();
    return store ? *store : DefaultStore();
}

CSysRegistryStore* SysRegSetStore(CSysRegistryStore* store)
{
    // Swapping in one atomic step returns exactly the store replaced; passing that result back
    // later restores it, null included.
    return g_pStore.exchange(store);
}

LONG SysRegCreateKey(HKEY parent, const WCHAR* subKey, HKEY* result, DWORD* disposition)
{
    return SysRegStore().CreateKey(parent, subKey, result, disposition);
}

LONG SysRegOpenKey(HKEY parent, const WCHAR* subKey, HKEY* result)
{
    return SysRegStore().OpenKey(parent, subKey, result);
}

LONG SysRegQueryValue(HKEY key, const WCHAR* name, DWORD* type, BYTE* data, DWORD* size)
{
    return SysRegStore().QueryValue(key, name, type, data, size);
}

LONG SysRegEnumValueNames(HKEY key, std::vector<std::u16string>* names)
{
    return SysRegStore().EnumValueNames(key, names);
}

LONG SysRegSetValue(HKEY key, const WCHAR* name, DWORD type, const BYTE* data, DWORD size)
{
    return SysRegStore().SetValue(key, name, type, data, size);
}

LONG SysRegFlushKey(HKEY key)
{
    return SysRegStore().FlushKey(key);
}

LONG SysRegCloseKey(HKEY key)
{
    return SysRegStore().CloseKey(key);
}
