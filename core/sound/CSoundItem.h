// The sound of a control: one sound effect and one piece of music, loaded by resource id and played on
// g_pSoundSpeaker (core/sound/CGameAudio.h). The unpacked data is shared between items of one id through two
// process-wide caches.
#pragma once

#include "core/resources/CIdMap.h"
#include "core/resources/CResourceArchive.h"
#include "core/resources/CResourceManager.h"
#include "platform/Types.h"
#include "platform/hss/hssMusic.h"
#include "platform/hss/hssSound.h"
#include "platform/hss/hssSpeaker.h"

// Where the items find their archives and what they play on; while either is null, an item can
// neither load nor play. Cleared when that speaker is destroyed.
extern CResourceManager* g_pSoundResources;
// Unpacked sound and music data by resource id; an entry counts the loaded items that use it.
extern CIdMap g_SoundDataCache;
extern CIdMap g_MusicDataCache;

constexpr int32_t SOUND_ITEM_DEFAULT_VOLUME = 64;

class CSoundItem
{
public:
    CResourceArchive* m_pSoundArchive = nullptr; // not owned
    CResourceArchive* m_pMusicArchive = nullptr; // not owned
    DWORD m_nSoundId = 0;
    DWORD m_nMusicId = 0;
    hssSound* m_pSound = nullptr;
    hssMusic* m_pMusic = nullptr;
    int32_t m_nSoundChannel = -1;
    int32_t m_nMusicChannel = -1;
    int32_t m_nSoundVolume = SOUND_ITEM_DEFAULT_VOLUME;
    int32_t m_nMusicVolume = SOUND_ITEM_DEFAULT_VOLUME;
    CResourceCacheEntry* m_pSoundData = nullptr; // shared
    CResourceCacheEntry* m_pMusicData = nullptr; // shared

    CSoundItem() = default;
    CSoundItem(const CSoundItem&) = delete;
    CSoundItem& operator=(const CSoundItem&) = delete;
    // Unloads the sound keeping its cache entry and the music releasing its entry.
    virtual ~CSoundItem();

    // A non-zero id replaces the sound's id (a new id is looked up in the archives again). With
    // rememberOnly, or without an id, nothing more happens; otherwise the sound is loaded:
    // ERR_FAILED without a resource source or archive, E_OUTOFMEMORY, or the library's status.
    HRESULT LoadSound(DWORD id, BOOL rememberOnly);
    // Stops and deletes the sound and drops its cache reference; with release the entry goes when no
    // item uses it. The id and archive stay, so LoadSound(0, FALSE) loads it again.
    void UnloadSound(BOOL release);
    // Resumes or starts the sound (a loop count of 0 or less loops) at the volume: ERR_FAILED when it
    // has no channel afterwards.
    HRESULT PlaySound(int32_t loops, int32_t volume);
    HRESULT StopSound();
    HRESULT PauseSound();
    HRESULT ResumeSound();
    BOOL IsSoundPlaying();
    void SetSoundVolume(int32_t volume);
    int32_t GetSoundVolume();
    // Loads the sound from a WAV file (no cache): 0 or the library's status.
    HRESULT LoadSoundFile(const WCHAR* path);

    HRESULT LoadMusic(DWORD id, BOOL rememberOnly);
    void UnloadMusic(BOOL release);
    HRESULT PlayMusic(int32_t loops, int32_t volume);
    HRESULT StopMusic();
    HRESULT PauseMusic();
    HRESULT ResumeMusic();
    BOOL IsMusicPlaying();
    void SetMusicVolume(int32_t volume);
    int32_t GetMusicVolume();
    HRESULT LoadMusicFile(const WCHAR* path);

    void UnloadAll(BOOL releaseSound, BOOL releaseMusic);

private:
    template <class T>
    struct Half;
    Half<hssSound> SoundHalf();
    Half<hssMusic> MusicHalf();
};
