/*
 * Swaps process-wide state for a test's own and puts it back. The constructor remembers the
 * FIZZLO_REGISTRY variable and the installed registry store before replacing them, and the
 * destructor restores both. As these are globals, nested environments have to end in the reverse
 * order of their creation.
 */
#include "tests/support/AppTestEnvironment.h"

#include "core/settings/CRegistryKey.h"
#include "platform/system/CSysMemoryRegistry.h"
#include "platform/system/SysAppWindow.h"
#include "platform/system/SysMessages.h"
#include "platform/system/SysRegistry.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

CAppTestEnvironment::CAppTestEnvironment(const char* name)
    : m_bHadRegistry(false), m_pRegistry(std::make_unique<CSysMemoryRegistry>()), m_pOldStore(nullptr)
{
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fz_app_" + std::to_string(::getpid()) + "_" + name);
    // Process ids are reused, so a folder of this name may remain from an earlier run.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    m_strFolder = dir.string();
    if (const char* old = std::getenv("FIZZLO_REGISTRY"))
    {
        m_bHadRegistry = true;
        m_strOldRegistry = old;
    }
    ::setenv("FIZZLO_REGISTRY", (m_strFolder + "/registry.txt").c_str(), 1);
    m_pOldStore = SysRegSetStore(m_pRegistry.get());
    SysResetMessages();
    SysSetWindowFaults(SSysWindowFaults{});
    SysSetForegroundWindowForTests(0);
}

CAppTestEnvironment::~CAppTestEnvironment()
{
    SysResetMessages();
    SysSetWindowFaults(SSysWindowFaults{});
    SysSetForegroundWindowForTests(0);
    // The members are destroyed after this body, so the store is switched back before m_pRegistry
    // frees the one installed.
    SysRegSetStore(m_pOldStore);
    if (m_bHadRegistry)
        ::setenv("FIZZLO_REGISTRY", m_strOldRegistry.c_str(), 1);
    else
        ::unsetenv("FIZZLO_REGISTRY");
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_strFolder, ec);
}

DWORD CAppTestEnvironment::ReadDword(const WCHAR* key, const WCHAR* name)
{
    CRegistryKey k(HKEY_LOCAL_MACHINE, key, false);
    return k.ReadDword(name, REG_NO_DEFAULT);
}
