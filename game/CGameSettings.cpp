/*
 * A table of member pointers, keys and defaults drives both the constructor and Load, so a value
 * falls back to the same default in either. Load changes nothing until the section is found, then
 * takes over its name and all the values.
 */
#include "game/CGameSettings.h"

#include "core/settings/SettingsStores.h"

namespace
{
struct SSettingKey
{
    int32_t CGameSettings::*pValue;
    const char* szKey;
    int32_t nDefault;
};

constexpr SSettingKey kKeys[] = {
    {&CGameSettings::m_nFieldCols, "m_nFieldCols", 10},
    {&CGameSettings::m_nFieldInitRows, "m_nFieldInitRows", 3},
    {&CGameSettings::m_nShootsToFieldDown, "m_nShootsToFieldDown", 20},
    {&CGameSettings::m_nShootsToNewRow, "m_nShootsToNewRow", 40},
    {&CGameSettings::m_nGunAmmoSize, "m_nGunAmmoSize", 30},
    {&CGameSettings::m_nMaxAmmoBomb, "m_nMaxAmmoBomb", 5},
    {&CGameSettings::m_nMaxAmmoPointers, "m_nMaxAmmoPointers", 5},
    {&CGameSettings::m_nMaxAmmoMulticolors, "m_nMaxAmmoMulticolors", 5},
    {&CGameSettings::m_nShowNextAmmo, "m_nShowNextAmmo", 3},
    {&CGameSettings::m_nShootsToTraceOff, "m_nShootsToTraceOff", 3},
};
} // namespace

CGameSettings::CGameSettings()
{
    for (const SSettingKey& k : kKeys)
        this->*k.pValue = k.nDefault;
}

HRESULT CGameSettings::Load(const char* section)
{
    if (!section)
        return ERR_FAILED;
    const CIniSection* s = g_GuiSettings.FindSection(section);
    if (!s)
        return ERR_FAILED;
    SetName(section);
    // A key missing from the section gives the default rather than the value left by an earlier
    // Load, so two difficulties do not mix.
    for (const SSettingKey& k : kKeys)
        this->*k.pValue = s->GetInt(k.szKey, k.nDefault);
    return S_OK;
}

const char* CGameSettings::GetName() const
{
    return m_bHasName ? m_sName.c_str() : nullptr;
}

void CGameSettings::SetName(const char* name)
{
    // The flag keeps an empty name apart from no name at all.
    m_bHasName = name != nullptr;
    m_sName = name ? name : "";
}
