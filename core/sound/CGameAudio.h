// What the game's music and sound effect objects share: the resource id, channel, flags, fade step and
// volume, loading by id from the archives and from a section of the "sound" settings store.
#pragma once

#include "core/resources/CIdMap.h"
#include "core/settings/SettingsStores.h"
#include "platform/Types.h"
#include "platform/hss/hssSpeaker.h"

// The application's speaker, published when the display has opened; cleared when that speaker is
// destroyed, so that sound objects destroyed later touch no speaker.
extern hssSpeaker* g_pSpeaker;
// The speaker of the controls' sound items: the same variable under its other name.
extern hssSpeaker*& g_pSoundSpeaker;

constexpr DWORD SF_FADING = 0x100;
constexpr DWORD SF_PLAYING = 0x1000;
constexpr DWORD SF_LOADED = 0x10000;

constexpr int32_t GAME_AUDIO_DEFAULT_VOLUME = 64;

class CGameAudio
{
public:
    DWORD m_nResourceId = 0;
    int32_t m_nChannel = -1;
    DWORD m_nFlags = 0;
    int32_t m_nFadeStep = 0;
    int32_t m_nVolume = GAME_AUDIO_DEFAULT_VOLUME;
    CResourceCacheEntry* m_pData = nullptr; // what the object plays, shared by id

    CGameAudio() = default;
    CGameAudio(const CGameAudio&) = delete;
    CGameAudio& operator=(const CGameAudio&) = delete;
    virtual ~CGameAudio();

    // Stores the id, then loads.
    virtual HRESULT SetResourceId(DWORD id);
    virtual HRESULT Load() = 0;
    // Reads the id, fade step and volume from the section of the "sound" store, then loads:
    // E_INVALIDARG without the section, ERR_FAILED without an id.
    virtual HRESULT LoadFromSection(const char* section);
    virtual HRESULT Unload() = 0;
    // Resumes or starts playing; a loop count of 0 or less loops, a positive one plays once.
    virtual HRESULT Play(int32_t loops) = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Resume() = 0;
    virtual HRESULT Stop() = 0;

protected:
    // Loads the library object from the resource, which it plays in place: the data is read once and
    // shared with every other object of the id. ERR_FAILED when no archive holds the id, 0 when there
    // is nothing to do (id 0, loaded, or an object at all when anyObjectCounts), E_OUTOFMEMORY when it
    // cannot be read or the object cannot be made, the library's status when the data is refused (the
    // object is kept, not loaded).
    template <class T>
    HRESULT LoadObject(T*& object, bool anyObjectCounts);
    template <class T>
    HRESULT UnloadObject(T*& object);
    // Resumes or starts the object unless it plays already, then applies the volume. ERR_FAILED when it
    // has no channel afterwards.
    template <class T>
    HRESULT PlayObject(T* object, bool checkSample, int32_t loops);
};
