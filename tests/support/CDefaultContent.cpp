/*
 * Starts a CGameApp on a registry that lists a program's archives and keeps it alive for a test.
 * The environment comes first, then the global stores are emptied, the archive paths are written
 * under g_pszGameKey, and InitInstance runs last, its result kept as the status. The stores are
 * globals, so two of these at once would empty each other's content.
 */
#include "tests/support/CDefaultContent.h"

#include "core/app/CGameApp.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/CRegistryKey.h"
#include "core/settings/SettingsStores.h"
#include "platform/system/SysText.h"
#include "tests/support/AppTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{
void EmptyStores()
{
    g_GuiSettings.Clear();
    g_AddonSettings.Clear();
    g_SoundSettings.Clear();
    if (g_pResourceManager != nullptr)
        g_pResourceManager->RemoveAll();
    g_pResourceManager = nullptr;
}
} // namespace

std::string CDefaultContent::ArchivePath(const std::string& program, const std::string& kind)
{
    // Without FZ_BINARY_DIR the path starts at the current directory: "fizzlo" and "gui" give
    // ./content/fizzlo/fizzlo_gui.arc.
    const char* binary = std::getenv("FZ_BINARY_DIR");
    return std::string(binary != nullptr ? binary : ".") + "/content/" + program + "/" + program + "_" +
           kind + ".arc";
}

CDefaultContent::CDefaultContent(const std::string& program)
    : m_pEnvironment(std::make_unique<CAppTestEnvironment>(("content_" + program).c_str())),
      m_hrStatus(E_FAIL)
{
    EmptyStores();
    {
        CRegistryKey key(HKEY_LOCAL_MACHINE, g_pszGameKey, true);
        DWORD count = 0;
        for (const char* kind : {"gui", "sound"})
        {
            std::string path = ArchivePath(program, kind);
            EXPECT_TRUE(std::filesystem::exists(path)) << path << " is built with the program";
            // The value names count from 1: "1" holds the gui archive, "2" the sound archive, and
            // ResCount becomes 2.
            std::u16string name = SysUtf8ToUtf16(std::to_string(++count).c_str());
            key.WriteString(name.c_str(), SysUtf8ToUtf16(path.c_str()).c_str());
        }
        key.WriteDword(u"ResCount", count);
    }
    static int instance = 0;
    AppConfig config = {&instance, u"Fizzlo Content Test", nullptr, 30, 30, 0, 1, 0, 0,
                        0,         {0, 0, 0, 0, 0, 0},     0};
    m_pApp = std::make_unique<CGameApp>(config, SoundConfig{22050, 0, 1, 1, 16});
    m_hrStatus = m_pApp->InitInstance();
}

CDefaultContent::~CDefaultContent()
{
    // The application ends while the environment's registry is still installed.
    m_pApp.reset();
    EmptyStores();
}
