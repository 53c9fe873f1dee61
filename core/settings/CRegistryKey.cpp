/*
 * Wraps a registry key handle that the constructor opens and the destructor closes. The two
 * readers query the stored value first and fall back to the default, writing it back through the
 * same handle. Names are checked before the registry is touched, and failures show only in return
 * values, so callers who need to know whether the key opened look at m_hKey.
 */
#include "core/settings/CRegistryKey.h"
#include "platform/ByteOrder.h"

CRegistryKey::CRegistryKey(HKEY root, const WCHAR* path, BOOL create, BOOL flushOnClose)
    : m_hKey(0), m_dwDisposition(0), m_bFlushOnClose(flushOnClose), m_bDirty(FALSE)
{
    LONG rc =
        create ? SysRegCreateKey(root, path, &m_hKey, &m_dwDisposition) : SysRegOpenKey(root, path, &m_hKey);
    if (rc != SYSREG_OK)
        m_hKey = 0;
}

CRegistryKey::~CRegistryKey()
{
    if (m_bFlushOnClose && m_bDirty)
        SysRegFlushKey(m_hKey);
    if (m_hKey)
        SysRegCloseKey(m_hKey);
}

DWORD CRegistryKey::ReadDword(const WCHAR* name, DWORD defaultValue)
{
    if (!IsReadableString(name, -1))
        return defaultValue;
    BYTE value[4] = {0, 0, 0, 0}; // a shorter value reads zero-extended
    DWORD type = REG_DWORD;
    DWORD size = sizeof value;
    // The bytes are little-endian: a stored 34 12 reads as 0x1234.
    if (SysRegQueryValue(m_hKey, name, &type, value, &size) == SYSREG_OK)
        return ReadLe32(value);
    // This write-back leaves m_bDirty alone, so filling in defaults does not cause a flush on
    // closing.
    if (defaultValue != REG_NO_DEFAULT)
    {
        BYTE data[4];
        WriteLe32(data, defaultValue);
        SysRegSetValue(m_hKey, name, REG_DWORD, data, sizeof data);
    }
    return defaultValue;
}

CWString CRegistryKey::ReadString(const WCHAR* name, const WCHAR* defaultValue)
{
    CWString result;
    if (!IsReadableString(name, -1))
        return result;
    DWORD type = REG_SZ;
    DWORD size = 0;
    // The limit keeps size + 1 below from overflowing int32_t: 0x7FFFFFFE + 1 is still 0x7FFFFFFF.
    bool ok = SysRegQueryValue(m_hKey, name, &type, nullptr, &size) == SYSREG_OK && size <= 0x7FFFFFFE;
    if (ok)
    {
        // Room for twice the size plus 4 bytes, with a terminator after the expected end.
        WCHAR* buffer = result.AllocBuffer((int32_t)size + 1);
        ok = buffer != nullptr;
        if (ok)
        {
            // Registry text may be stored without a terminator: "abc" in 6 bytes gets its 0 at
            // index 3.
            buffer[size / 2] = 0;
            ok = SysRegQueryValue(m_hKey, name, &type, (BYTE*)buffer, &size) == SYSREG_OK;
            result.ReleaseBuffer(-1);
        }
    }
    if (ok)
        return result;
    if (!IsReadableString(defaultValue, -1))
    {
        // Drops whatever a failed second query left in the buffer.
        result.Empty();
        return result;
    }
    WriteString(name, defaultValue);
    result = defaultValue;
    return result;
}

BOOL CRegistryKey::WriteString(const WCHAR* name, const WCHAR* value)
{
    if (!IsReadableString(name, -1) || !IsReadableString(value, -1))
        return FALSE;
    // The terminator is stored too, so "abc" takes 8 bytes.
    DWORD bytes = (DWORD)((WideLength(value) + 1) * sizeof(WCHAR));
    return SysRegSetValue(m_hKey, name, REG_SZ, (const BYTE*)value, bytes) == SYSREG_OK;
}

BOOL CRegistryKey::WriteDword(const WCHAR* name, DWORD value)
{
    if (!IsReadableString(name, -1))
        return FALSE;
    m_bDirty = TRUE;
    BYTE data[4];
    WriteLe32(data, value);
    return SysRegSetValue(m_hKey, name, REG_DWORD, data, sizeof data) == SYSREG_OK;
}
