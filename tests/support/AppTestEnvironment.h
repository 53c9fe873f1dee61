// A clean emulated device for application tests: its own registry in memory, its own window
// directory and instance lock (a temporary folder named by FIZZLO_REGISTRY), an empty message queue
// and no injected failures. Restores the previous state when it goes.
#pragma once

#include "platform/Types.h"

#include <memory>
#include <string>

class CSysMemoryRegistry;
class CSysRegistryStore;

class CAppTestEnvironment
{
public:
    explicit CAppTestEnvironment(const char* name);
    ~CAppTestEnvironment();

    const std::string& Folder() const { return m_strFolder; }
    CSysMemoryRegistry& Registry() { return *m_pRegistry; }

    // A DWORD of the registry, or 0xDEF0 when missing.
    DWORD ReadDword(const WCHAR* key, const WCHAR* name);

private:
    std::string m_strFolder;
    std::string m_strOldRegistry;
    bool m_bHadRegistry;
    std::unique_ptr<CSysMemoryRegistry> m_pRegistry;
    CSysRegistryStore* m_pOldStore;
};
