// One open registry key for the length of a scope. Reading a missing value writes its default back,
// so every value the program reads shows up in the registry; REG_NO_DEFAULT reads without writing.
#pragma once

#include "core/base/CWString.h"
#include "platform/system/SysRegistry.h"

// The default that asks for a read without write-back.
constexpr DWORD REG_NO_DEFAULT = 0xDEF0;

class CRegistryKey
{
public:
    // Opens (or with create, opens or creates) root\path. A key that cannot be opened leaves m_hKey 0;
    // every later operation on it then fails. With flushOnClose the key is flushed on closing when
    // WriteDword has written to it.
    CRegistryKey(HKEY root, const WCHAR* path, BOOL create, BOOL flushOnClose = FALSE);
    virtual ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // The stored 4 bytes, whatever their type; a missing or longer value gives the default, which is
    // written back as a REG_DWORD unless it is REG_NO_DEFAULT.
    DWORD ReadDword(const WCHAR* name, DWORD defaultValue);
    // The stored text, whatever its type; a missing value gives the default (written back) or, with a
    // null default, the empty string.
    CWString ReadString(const WCHAR* name, const WCHAR* defaultValue);
    BOOL WriteString(const WCHAR* name, const WCHAR* value);
    BOOL WriteDword(const WCHAR* name, DWORD value);

    HKEY m_hKey;
    DWORD m_dwDisposition;
    BOOL m_bFlushOnClose;
    BOOL m_bDirty; // WriteDword has written since the key was opened
};
