// A registry store: the operations of SysRegistry.h over contents kept by a derived class
// (CSysMemoryRegistry, CSysFileRegistry). Safe to use from several threads.
#pragma once

#include "platform/system/CSysRegistryData.h"
#include "platform/system/SysRegistry.h"

#include <atomic>
#include <functional>
#include <mutex>

class CSysRegistryStore
{
public:
    CSysRegistryStore();
    virtual ~CSysRegistryStore();
    CSysRegistryStore(const CSysRegistryStore&) = delete;
    CSysRegistryStore& operator=(const CSysRegistryStore&) = delete;

    LONG CreateKey(HKEY parent, const WCHAR* subKey, HKEY* result, DWORD* disposition);
    LONG OpenKey(HKEY parent, const WCHAR* subKey, HKEY* result);
    LONG QueryValue(HKEY key, const WCHAR* name, DWORD* type, BYTE* data, DWORD* size);
    LONG EnumValueNames(HKEY key, std::vector<std::u16string>* names);
    LONG SetValue(HKEY key, const WCHAR* name, DWORD type, const BYTE* data, DWORD size);
    LONG FlushKey(HKEY key);
    LONG CloseKey(HKEY key);

    // Successful flushes so far.
    unsigned FlushCount() const { return m_nFlushes.load(); }
    // Successful writes (created keys and set values) so far.
    unsigned WriteCount() const { return m_nWrites.load(); }
    // Keys open now.
    size_t OpenKeyCount();

protected:
    typedef std::function<LONG(CSysRegistryData& data, bool& changed)> Action;
    // Runs action on the current contents. A writer that reports a change has the contents stored;
    // a failure to store gives SYSREG_IO_ERROR.
    virtual LONG Transact(bool write, const Action& action) = 0;
    // Makes the stored contents durable.
    virtual LONG Sync() = 0;
    // With on, a key that CreateKey does not find is stored only with its first value.
    void SetKeysWithValues(bool on) { m_bKeysWithValues = on; }

private:
    // The full path of subKey below parent ("HKEY_LOCAL_MACHINE\A\B"), or false for a bad handle.
    bool ResolvePath(HKEY parent, const WCHAR* subKey, std::string* path);
    HKEY AddHandle(const std::string& path);

    std::mutex m_handleLock;
    std::map<HKEY, std::string> m_handles;
    HKEY m_nextHandle;
    bool m_bKeysWithValues;
    std::atomic<unsigned> m_nFlushes;
    std::atomic<unsigned> m_nWrites;
};
