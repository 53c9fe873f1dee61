// Menu state files from outside: the input is the file of a popup's menu in the program folder. The popup
// reads it (whatever it holds, only the buttons' shown flags may change), saves its state, and a second
// popup of the same menu must read back exactly the flags the first one held.
#include "controls/CPopupWnd.h"
#include "core/settings/SettingsStores.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const int32_t kButtonIds[] = {11001, 11002, 11003, 0, -7};

// The program folder of this process, removed at the end.
class CStateFolder
{
public:
    CStateFolder()
        : m_Path(std::filesystem::temp_directory_path() / ("fz_fuzz_menustate_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_Path);
        g_strProgramDir = (m_Path.u16string() + u"/").c_str();
    }
    ~CStateFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    std::filesystem::path File() const { return m_Path / "fuzz_menu.ino"; }

private:
    std::filesystem::path m_Path;
};

// A popup of the menu "fuzz_menu" whose buttons start with the given flag.
std::unique_ptr<CPopupWnd> Menu(BOOL visible)
{
    auto pPopup = std::make_unique<CPopupWnd>();
    pPopup->m_sMenuName = u"fuzz_menu";
    for (int32_t id : kButtonIds)
        pPopup->AddButton("no_such_section", id, 1, visible, TRUE);
    return pPopup;
}

std::vector<BOOL> Flags(const CPopupWnd& popup)
{
    std::vector<BOOL> flags;
    for (const CPopupButton* pButton : popup.m_Buttons)
        flags.push_back(pButton->m_bWantVisible);
    return flags;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CStateFolder folder;
    {
        std::ofstream out(folder.File(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), (std::streamsize)size);
    }
    std::vector<BOOL> held;
    {
        auto pFirst = Menu(TRUE);
        pFirst->LoadState();
        held = Flags(*pFirst);
        for (BOOL flag : held)
        {
            if (flag != FALSE && flag != TRUE)
                std::abort();
        }
    } // saved here
    auto pSecond = Menu(FALSE);
    if (pSecond->LoadState() != S_OK || Flags(*pSecond) != held)
        std::abort();
    pSecond->m_sMenuName.Empty(); // nothing more to save
    return 0;
}
