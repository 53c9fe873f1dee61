/*
 * Carries out registry calls on contents that a derived class supplies through Transact and Sync.
 * A handle stands for nothing but a path text: CreateKey and OpenKey turn parent and subkey into a
 * full path and file it under a new handle, and later calls turn the handle back into the path and
 * look the key up afresh. The handle table has its own lock, which is released before Transact or
 * Sync runs. The counters go up only after the operation has succeeded.
 */
#include "platform/system/CSysRegistryStore.h"

#include "platform/system/SysText.h"

#include <cstring>

CSysRegistryStore::CSysRegistryStore()
    : m_nextHandle(0x1000), m_bKeysWithValues(false), m_nFlushes(0), m_nWrites(0)
{
}

CSysRegistryStore::~CSysRegistryStore() = default;

bool CSysRegistryStore::ResolvePath(HKEY parent, const WCHAR* subKey, std::string* path)
{
    if (parent == HKEY_LOCAL_MACHINE)
    {
        *path = "HKEY_LOCAL_MACHINE";
    }
    else if (parent == HKEY_CURRENT_USER)
    {
        *path = "HKEY_CURRENT_USER";
    }
    else
    {
        std::lock_guard<std::mutex> lock(m_handleLock);
        auto it = m_handles.find(parent);
        if (it == m_handles.end())
            return false;
        *path = it->second;
    }
    if (subKey)
    {
        // Empty pieces are dropped, so leading, doubled and trailing backslashes make no
        // difference: "A\\B\" splits into "A", "", "B" and "", and adds "\A\B".
        std::string sub = SysUtf16ToUtf8(subKey);
        size_t start = 0;
        while (start <= sub.size())
        {
            size_t end = sub.find('\\', start);
            if (end == std::string::npos)
                end = sub.size();
            if (end > start)
                *path += "\\" + sub.substr(start, end - start);
            start = end + 1;
        }
    }
    return true;
}

HKEY CSysRegistryStore::AddHandle(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_handleLock);
    HKEY handle;
    do
    {
        handle = m_nextHandle;
        m_nextHandle += 4;
        // When the addition wraps around, numbering starts again at 0x1000, so 0, the result of a
        // failed open, is not handed out. The loop also passes over the root handles and those
        // still open.
        if (m_nextHandle < 0x1000)
            m_nextHandle = 0x1000;
    } while (handle == HKEY_LOCAL_MACHINE || handle == HKEY_CURRENT_USER || m_handles.count(handle));
    m_handles[handle] = path;
    return handle;
}

size_t CSysRegistryStore::OpenKeyCount()
{
    std::lock_guard<std::mutex> lock(m_handleLock);
    return m_handles.size();
}

LONG CSysRegistryStore::CreateKey(HKEY parent, const WCHAR* subKey, HKEY* result, DWORD* disposition)
{
    if (!result)
        return SYSREG_BAD_PARAMETER;
    *result = 0;
    std::string path;
    if (!ResolvePath(parent, subKey, &path))
        return SYSREG_BAD_HANDLE;
    bool existed = false;
    // With m_bKeysWithValues on, the contents are only read here. A missing key still yields a
    // handle and REG_CREATED_NEW_KEY, and SetValue stores it later through AddKey.
    const bool store = !m_bKeysWithValues;
    LONG rc = Transact(store, [&](CSysRegistryData& data, bool& changed) {
        existed = data.KeyExists(path);
        if (!existed && store)
        {
            data.AddKey(path);
            changed = true;
        }
        return SYSREG_OK;
    });
    if (rc != SYSREG_OK)
        return rc;
    if (!existed && store)
        ++m_nWrites;
    if (disposition)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = AddHandle(path);
    return SYSREG_OK;
}

LONG CSysRegistryStore::OpenKey(HKEY parent, const WCHAR* subKey, HKEY* result)
{
    if (!result)
        return SYSREG_BAD_PARAMETER;
    *result = 0;
    std::string path;
    if (!ResolvePath(parent, subKey, &path))
        return SYSREG_BAD_HANDLE;
    LONG rc = Transact(false, [&](CSysRegistryData& data, bool&) {
        return data.KeyExists(path) ? SYSREG_OK : SYSREG_NOT_FOUND;
    });
    if (rc != SYSREG_OK)
        return rc;
    *result = AddHandle(path);
    return SYSREG_OK;
}

LONG CSysRegistryStore::QueryValue(HKEY key, const WCHAR* name, DWORD* type, BYTE* data, DWORD* size)
{
    if (data && !size)
        return SYSREG_BAD_PARAMETER;
    std::string path;
    // The two roots are refused although ResolvePath accepts them: values are read and written
    // only through handles from the table.
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || !ResolvePath(key, nullptr, &path))
        return SYSREG_BAD_HANDLE;
    std::string valueName = SysUtf16ToUtf8(name);
    return Transact(false, [&](CSysRegistryData& contents, bool&) {
        SSysRegKey* k = contents.FindKey(path);
        SSysRegValue* v = k ? CSysRegistryData::FindValue(*k, valueName) : nullptr;
        if (!v)
            return SYSREG_NOT_FOUND;
        if (type)
            *type = v->type;
        DWORD needed = (DWORD)v->data.size();
        // A null data asks for the size alone and succeeds, so a caller can allocate and ask
        // again.
        if (!data)
        {
            if (size)
                *size = needed;
            return SYSREG_OK;
        }
        // For a 4-byte value and *size of 2, nothing is copied, *size becomes 4 and the type has
        // already been set.
        if (*size < needed)
        {
            *size = needed;
            return SYSREG_MORE_DATA;
        }
        if (needed)
            memcpy(data, v->data.data(), needed);
        *size = needed;
        return SYSREG_OK;
    });
}

LONG CSysRegistryStore::EnumValueNames(HKEY key, std::vector<std::u16string>* names)
{
    if (!names)
        return SYSREG_BAD_PARAMETER;
    std::string path;
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || !ResolvePath(key, nullptr, &path))
        return SYSREG_BAD_HANDLE;
    names->clear();
    return Transact(false, [&](CSysRegistryData& contents, bool&) {
        // A key that is not stored yet gives an empty list and success, not SYSREG_NOT_FOUND.
        if (SSysRegKey* k = contents.FindKey(path))
        {
            for (const SSysRegValue& v : k->values)
                names->push_back(SysUtf8ToUtf16(v.name.c_str()));
        }
        return SYSREG_OK;
    });
}

LONG CSysRegistryStore::SetValue(HKEY key, const WCHAR* name, DWORD type, const BYTE* data, DWORD size)
{
    if (!data && size)
        return SYSREG_BAD_PARAMETER;
    std::string path;
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || !ResolvePath(key, nullptr, &path))
        return SYSREG_BAD_HANDLE;
    std::string valueName = SysUtf16ToUtf8(name);
    LONG rc = Transact(true, [&](CSysRegistryData& contents, bool& changed) {
        // A value that holds this already needs no new file.
        SSysRegKey* k = contents.FindKey(path);
        SSysRegValue* v = k ? CSysRegistryData::FindValue(*k, valueName) : nullptr;
        // The sizes are compared first, so memcmp stays within both buffers.
        if (v && v->type == type && v->data.size() == size &&
            (size == 0 || memcmp(v->data.data(), data, size) == 0))
            return SYSREG_OK;
        // AddKey creates the key when CreateKey has left it unstored.
        CSysRegistryData::SetValue(contents.AddKey(path), valueName, type, data, size);
        changed = true;
        return SYSREG_OK;
    });
    // A set that found the same value in place counts as a write too.
    if (rc == SYSREG_OK)
        ++m_nWrites;
    return rc;
}

LONG CSysRegistryStore::FlushKey(HKEY key)
{
    std::string path;
    if (!ResolvePath(key, nullptr, &path))
        return SYSREG_BAD_HANDLE;
    // The whole store is synced; the key, which may be a root, only has to be valid.
    LONG rc = Sync();
    if (rc == SYSREG_OK)
        ++m_nFlushes;
    return rc;
}

LONG CSysRegistryStore::CloseKey(HKEY key)
{
    // Roots are not in the table, so closing one succeeds and changes nothing.
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER)
        return SYSREG_OK;
    std::lock_guard<std::mutex> lock(m_handleLock);
    return m_handles.erase(key) ? SYSREG_OK : SYSREG_BAD_HANDLE;
}
