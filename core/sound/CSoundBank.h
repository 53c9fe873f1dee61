// A keyed collection of sound items: sound items and music items, each found by an integer key.
#pragma once

#include "core/base/CDynArray.h"
#include "core/settings/CIniSection.h"
#include "core/sound/CSoundItem.h"

class CSoundBank
{
public:
    CDynArray<CSoundItem*> m_MusicItems;
    CDynArray<int32_t> m_MusicKeys;
    CDynArray<CSoundItem*> m_SoundItems;
    CDynArray<int32_t> m_SoundKeys;
    int32_t m_bOwnsItems = 1;

    CSoundBank() = default;
    CSoundBank(const CSoundBank&) = delete;
    CSoundBank& operator=(const CSoundBank&) = delete;
    // Deletes the items when it owns them (music first), else unloads them.
    virtual ~CSoundBank();

    // A new item loaded with the id and given the volume, appended under the key; null when loading
    // fails.
    CSoundItem* AddSound(int32_t key, DWORD id, BOOL rememberOnly, int32_t volume);
    CSoundItem* AddMusic(int32_t key, DWORD id, BOOL rememberOnly, int32_t volume);
    // The same with the id from "soundRCID" / "musicRCID" (default 0) and the volume from "sound_vol" /
    // "music_vol" (default 64) of the section.
    CSoundItem* AddSoundFromSection(int32_t key, const CIniSection* section, BOOL rememberOnly);
    CSoundItem* AddMusicFromSection(int32_t key, const CIniSection* section, BOOL rememberOnly);

    // The first item with the key, or null.
    CSoundItem* FindSound(int32_t key);
    CSoundItem* FindMusic(int32_t key);

    // Stops every other playing sound (unloading it when asked), reloads the keyed one when asked and
    // plays it at volume 64. ERR_FAILED for an unknown key.
    HRESULT PlaySoundOnly(int32_t key, int32_t loops, BOOL unloadOthers, BOOL reload);
    // The same for music, which plays only while the speaker's master music volume is above 9; at 9 or
    // below a keyed music that is playing is unloaded instead.
    HRESULT PlayMusicOnly(int32_t key, int32_t loops, BOOL unloadOthers, BOOL reload);
    // Stops (and unloads) the keyed item; ERR_FAILED for an unknown key.
    HRESULT StopSound(int32_t key, BOOL unload);
    HRESULT StopMusic(int32_t key, BOOL unload);

    void DeleteSounds();
    void DeleteMusic();
    void DeleteAll();
    // Sounds keep their cache entries; music releases them.
    void UnloadSounds();
    void UnloadMusic();
    void UnloadAll();
};
