// The crossbow's sections of a saved game from outside: the input is a plain settings image (a headerless
// one skips the CRC) holding "bubble_gun", "bubble_gun_ammo" and "wheel_box". A crossbow over a field of
// eight kinds loads it; when it takes it, it loads, fires and ticks a while and saves, and a second
// crossbow must take the save and show the same loaded bubble and belt after its first loading.
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "game/CBubbleField.h"
#include "game/CBubbleGun.h"
#include "tools/lib/CIniText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Colours 1 to 3, bonuses 4 to 6, the bomb 7 and the chameleon 8, without pictures; a crossbow layout of
// numbers only, so that it fires, loads and rolls its belt.
struct SSetup
{
    CBubbleField field;

    SSetup()
    {
        field.m_Store.SetSize(9);
        for (int32_t k = 1; k <= 8; ++k)
        {
            field.m_Store[k].m_nPhizBubIdx = k;
            field.m_Store[k].m_nBubType = k <= 3   ? BUBTYPE_PLAIN
                                          : k <= 6 ? BUBTYPE_BONUS
                                          : k == 7 ? BUBTYPE_BOMB
                                                   : BUBTYPE_CHAMELEON;
            field.m_Store[k].SetRect(0, 0, 30, 30);
        }
        field.m_nFirstBonusIdx = 4;
        field.m_nFirstBombIdx = 7;
        field.m_nFirstChameleonIdx = 8;
        int32_t file = -1;
        std::string error;
        CIniText::Compile("[main_wnd]\ngunCenterX=120\ngunCenterY=280\nbubYSpeed=6\nboardPegX=100\n"
                          "boardPegY=262\nTopBubPath=100 300\nBotBubPath=130 300\nCrossbowFireSpeed=2\n"
                          "CrossbowFireLastFrame=3\nCrossbowAfterFirePause=4\nCrossbowStartTick=2\n"
                          "CrossbowFrameSpeed=3\nCrossbowLoadFirstFrame=4\nCrossbowLoadLastFrame=8\n"
                          "PegDownStartTick=1\nPegDownEndTick=3\nPegUpStartTick=4\nPegUpEndTick=6\n"
                          "BubblesStartTick=2\nBubblesEndTick=8\nFirstAmmoBubbleDX=5\n",
                          &g_GuiSettings, &file, &error);
    }
};

std::vector<int32_t> Shown(const CBubbleGun& gun)
{
    std::vector<int32_t> kinds = {gun.m_Loaded.GetIndex()};
    for (const CBubble& b : gun.m_Belt)
        kinds.push_back(b.GetIndex());
    return kinds;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SSetup setup;
    if (size == 0)
        return 0;
    void* image = std::malloc(size);
    if (!image)
        return 0;
    std::memcpy(image, data, size);
    CIniStore store;
    if (store.LoadFromMemory(image, (int32_t)size, u"fuzz") < 0)
        return 0;

    CIniStore saved;
    int32_t file = saved.NewFile(TRUE);
    std::vector<int32_t> shown;
    {
        CBubbleGun gun;
        if (gun.Load(&setup.field, &store) != S_OK)
            return 0;
        gun.StartLoading(FALSE);
        for (int tick = 0; tick < 60; ++tick)
        {
            if (gun.GetState() == GUN_READY && tick % 20 == 0)
                gun.Fire();
            gun.Tick();
        }
        for (int tick = 0; tick < 1000 && gun.GetState() != GUN_READY; ++tick)
            gun.Tick();
        gun.Save(&saved, file);
        shown = Shown(gun);
    }
    CBubbleGun again;
    if (again.Load(&setup.field, &saved) != S_OK)
        std::abort();
    again.StartLoading(FALSE);
    if (Shown(again) != shown)
        std::abort();
    return 0;
}
