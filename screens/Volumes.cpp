/*
 * Keeps the two volumes in the registry and hands them to the speaker. Both go through the same
 * pair of helpers, which open the key anew for each call; values are limited to the scale only on
 * their way to the speaker, not when read or saved.
 */
#include "screens/Volumes.h"

#include "core/app/CGameApp.h"
#include "core/settings/CRegistryKey.h"
#include "core/sound/CGameAudio.h"

#include <algorithm>

namespace
{
const WCHAR SOUND_VOLUME[] = u"sound_vol";
const WCHAR MUSIC_VOLUME[] = u"music_vol";

DWORD ReadVolume(const WCHAR* name)
{
    CRegistryKey key(HKEY_LOCAL_MACHINE, g_pszGameKey, TRUE);
    return key.ReadDword(name, MAX_VOLUME);
}

void SaveVolume(const WCHAR* name, DWORD volume)
{
    CRegistryKey key(HKEY_LOCAL_MACHINE, g_pszGameKey, TRUE);
    key.WriteDword(name, volume);
}

// Registry values come from outside: a volume above the scale counts as the full volume.
int ToScale(DWORD volume)
{
    // Limited while still unsigned: 0xFFFFFFFF gives 64, whereas cast first it would be -1 and
    // pass the limit.
    return (int)std::min(volume, MAX_VOLUME);
}
} // namespace

HRESULT ApplyVolumes()
{
    // Without a speaker the registry is not read, and the result is still S_OK.
    if (g_pSpeaker != nullptr)
    {
        g_pSpeaker->volumeMusics(ToScale(ReadMusicVolume()));
        g_pSpeaker->volumeSounds(ToScale(ReadSoundVolume()));
    }
    return S_OK;
}

DWORD ReadSoundVolume()
{
    return ReadVolume(SOUND_VOLUME);
}

DWORD ReadMusicVolume()
{
    return ReadVolume(MUSIC_VOLUME);
}

void SaveSoundVolume(DWORD volume)
{
    SaveVolume(SOUND_VOLUME, volume);
}

void SaveMusicVolume(DWORD volume)
{
    SaveVolume(MUSIC_VOLUME, volume);
}
