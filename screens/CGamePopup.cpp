/*
 * Stores the settings name with a separate flag, so that an empty name stays distinct from none
 * (null).
 */
#include "screens/CGamePopup.h"

void CGamePopup::SetSettingsName(const char* name)
{
    if (name == nullptr)
    {
        m_strSettingsName.clear();
        m_bHasSettingsName = false;
        return;
    }
    m_strSettingsName = name;
    m_bHasSettingsName = true;
}

const char* CGamePopup::GetSettingsName() const
{
    return m_bHasSettingsName ? m_strSettingsName.c_str() : nullptr;
}
