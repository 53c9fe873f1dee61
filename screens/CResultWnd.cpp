/*
 * Loads a result screen's own sound from its section and plays the result jingle.
 */
#include "screens/CResultWnd.h"

#include "core/sound/CSoundManager.h"

namespace
{
constexpr int32_t JINGLE_VOLUME = 64;
}

void CResultWnd::LoadSounds()
{
    m_Sound.LoadFromSection(m_pszSoundSection);
}

void CResultWnd::PlayJingle(DWORD soundId)
{
    GetSoundManager()->PlaySound(soundId, JINGLE_VOLUME, 1);
}
