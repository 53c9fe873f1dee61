// Menu state files from outside: the input is the file of a popup's menu in the program folder. The popup
// reads it (whatever it holds, only the buttons' shown flags may change), saves its state, and a second
// popup of the same menu must read back exactly the flags the first one held.
#include "controls/CPopupWnd.h"
#include "tests/fuzz/CFuzzProgramDir.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
const int32_t kButtonIds[] = {11001, 11002, 11003, 0, -7};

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
    static CFuzzProgramDir folder("menustate");
    folder.Write("fuzz_menu.ino", data, size, false);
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
