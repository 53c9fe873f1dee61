// The numbers that make one difficulty of the classic game, read from a section of the layout settings
// ("easy_lvl", "medium_lvl", "hard_lvl"), and the name of that section.
#pragma once

#include "platform/Types.h"

#include <string>

class CGameSettings
{
public:
    int32_t m_nFieldCols;
    int32_t m_nFieldInitRows;
    int32_t m_nShootsToFieldDown;
    int32_t m_nShootsToNewRow;
    int32_t m_nGunAmmoSize;
    int32_t m_nMaxAmmoBomb;
    int32_t m_nMaxAmmoPointers;
    int32_t m_nMaxAmmoMulticolors;
    int32_t m_nShowNextAmmo;
    int32_t m_nShootsToTraceOff;

    // The defaults of every value, so that a game can start without a Load; no name.
    CGameSettings();

    // Reads the ten values of the visible section of that name in g_GuiSettings, each with its default.
    // ERR_FAILED for a null name or a missing section (nothing changes then), else 0.
    HRESULT Load(const char* section);
    // The name of the section of the last successful Load (or SetName), or null.
    const char* GetName() const;
    // A saved game names the section its values came from; null clears the name.
    void SetName(const char* name);

private:
    std::string m_sName;
    bool m_bHasName = false;
};
