// The built default content of one build ("fizzlo" or "fizzlo_qvga", found in the build folder of the
// running tests), loaded the way the game loads it: a registry in memory lists the build's gui and
// sound archives and the game application's start-up reads them into g_GuiSettings and the other
// stores and sets g_pResourceManager. Stores and archives are emptied again when it goes.
#pragma once

#include "platform/Types.h"

#include <memory>
#include <string>

class CAppTestEnvironment;
class CGameApp;

class CDefaultContent
{
public:
    explicit CDefaultContent(const std::string& program);
    ~CDefaultContent();
    CDefaultContent(const CDefaultContent&) = delete;
    CDefaultContent& operator=(const CDefaultContent&) = delete;

    // The start-up's status: 0 when the content was loaded.
    HRESULT Status() const { return m_hrStatus; }
    // The path of a built archive of the program: kind "gui" or "sound".
    static std::string ArchivePath(const std::string& program, const std::string& kind);

private:
    std::unique_ptr<CAppTestEnvironment> m_pEnvironment;
    std::unique_ptr<CGameApp> m_pApp;
    HRESULT m_hrStatus;
};
