// The registry of the emulated device: keys holding typed values, shared by every program of the game.
//
// The operations go to the current store (CSysRegistryStore.h): by default the registry file of
// CSysFileRegistry.h at SysRegistryPath(); tests may install an in-memory store instead.
// Key and value names compare without regard to the case of ASCII letters.
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

class CSysRegistryStore;

// An open key, or one of the root keys below. 0 is no key.
typedef uintptr_t HKEY;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Value types.
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

// Access rights (accepted and not checked).
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

// Dispositions of SysRegCreateKey.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Results of the registry operations.
constexpr LONG SYSREG_OK = 0;
constexpr LONG SYSREG_NOT_FOUND = 2;      // no such key or value
constexpr LONG SYSREG_BAD_HANDLE = 6;     // not an open key
constexpr LONG SYSREG_BAD_PARAMETER = 87; // e.g. a buffer without a size
constexpr LONG SYSREG_MORE_DATA = 234;    // the buffer is too small; the size holds what is needed
constexpr LONG SYSREG_IO_ERROR = 1117;    // the registry could not be read or written

// Opens the key subKey below parent (a root or an open key), creating it and the keys above it when
// missing. subKey may be null or empty (a new handle to parent); its parts are separated by '\'.
// disposition (may be null) receives REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LONG SysRegCreateKey(HKEY parent, const WCHAR* subKey, HKEY* result, DWORD* disposition);
// Opens an existing key.
LONG SysRegOpenKey(HKEY parent, const WCHAR* subKey, HKEY* result);
// Reads a value (null or empty name: the key's default value). With data null, *size receives the
// size in bytes. With a buffer smaller than the value: SYSREG_MORE_DATA and *size holds the size needed.
// type (may be null) receives the stored type. REG_SZ data is UTF-16LE with its terminator.
LONG SysRegQueryValue(HKEY key, const WCHAR* name, DWORD* type, BYTE* data, DWORD* size);
// The names of the values of a key, in the order they were first written.
LONG SysRegEnumValueNames(HKEY key, std::vector<std::u16string>* names);
// Writes a value; it is stored at once (and seen by other processes at once).
LONG SysRegSetValue(HKEY key, const WCHAR* name, DWORD type, const BYTE* data, DWORD size);
// Makes what was written durable.
LONG SysRegFlushKey(HKEY key);
LONG SysRegCloseKey(HKEY key);

// The store the operations go to.
CSysRegistryStore& SysRegStore();
// Installs a store (null: back to the default registry file) and returns the one installed before
// (null for the default). The store must outlive its use; keys opened before belong to the old store.
CSysRegistryStore* SysRegSetStore(CSysRegistryStore* store);

// The path of the registry file: $FIZZLO_REGISTRY when set and not empty, otherwise
// "fizzlo-registry.txt" in the folder of the running executable, or, for an installed program, in the
// player's data folder (SysDataFolder.h), which the first call seeds from the installed registry.
std::string SysRegistryPath();
// The same path, without seeding: for what lies beside the registry (the instance lock, the window
// folder), so that a second start leaves the registry as it is, and for the keeper, which reads it as it
// is.
std::string SysRegistryLocation();
