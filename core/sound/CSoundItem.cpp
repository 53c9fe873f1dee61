/*
 * Loads and plays the sound effect and the music of one item through a single template, so that
 * both follow the same steps. Each public method builds a temporary half whose references point at
 * the item's own fields, and the half in turn builds a channel link; changes therefore land
 * directly in the item. Loading takes data from the half's cache or archive, and the object then
 * plays that data in place, so the data must stay held until the object is deleted.
 */
#include "core/sound/CSoundItem.h"

#include "core/sound/CChannelLink.h"
#include "core/sound/CGameAudio.h"
#include "core/sound/CSoundData.h"

#include <new>

CResourceManager* g_pSoundResources = nullptr;
CIdMap g_SoundDataCache;
CIdMap g_MusicDataCache;

// One half of an item (the sound or the music): its fields, its cache and whether its channel is
// checked before use. Both halves follow the same steps.
template <class T>
struct CSoundItem::Half
{
    // These references bind to the item's fields, so a half must not outlive its item.
    CResourceArchive*& archive;
    DWORD& id;
    T*& object;
    int32_t& channel;
    int32_t& volume;
    CResourceCacheEntry*& data;
    CIdMap& cache;
    bool checkSample;

    // The link takes the speaker and object as they are now, so it is built afresh for each use
    // rather than kept across a load or unload.
    CChannelLink Link() { return CChannelLink(g_pSoundSpeaker, channel, volume, object, checkSample); }

    // Stores a new id first, so that it is remembered even when loading is put off or fails. The
    // archive is then looked up once and kept for later loads.
    HRESULT Load(DWORD newId, BOOL rememberOnly)
    {
        if (newId != 0 && newId != id)
        {
            id = newId;
            archive = nullptr; // a new id may live in another archive
        }
        if (id == 0 || rememberOnly)
            return 0;
        if (!g_pSoundResources)
            return ERR_FAILED;
        if (!archive)
        {
            archive = g_pSoundResources->FindArchive(id);
            if (!archive)
                return ERR_FAILED;
        }
        // A loaded object stays as it is; a changed id takes effect at the first load after an
        // Unload.
        if (object)
            return 0;

        CResourceCacheEntry* entry = CSoundData::Acquire(cache, archive, id);
        if (!entry)
            return E_OUTOFMEMORY;
        T* made = new (std::nothrow) T();
        HRESULT hr = made ? made->load(entry->m_pData, entry->m_dwSize, false) : E_OUTOFMEMORY;
        if (hr != 0)
        {
            // The object goes before its data, which Settle may free. The item's object pointer
            // was never set, so a later Load tries again.
            delete made;
            CSoundData::Settle(cache, entry, false);
            return hr;
        }
        object = made;
        data = CSoundData::Settle(cache, entry, true);
        return 0;
    }

    HRESULT LoadFile(const WCHAR* path)
    {
        // The old object is gone before the file is tried, so a failed load leaves the item empty.
        // Its data pointer is null from here on, as an object loaded from a file holds no cache
        // entry.
        Unload(FALSE);
        T* made = new (std::nothrow) T();
        if (!made)
            return E_OUTOFMEMORY;
        HRESULT hr = made->load(path);
        if (hr != 0)
        {
            delete made;
            return hr;
        }
        object = made;
        return 0;
    }

    void Unload(BOOL release)
    {
        // The order matters: the channel stops while the object still exists, and the object is
        // deleted before the data it plays in place is released.
        Link().Stop();
        delete object;
        object = nullptr;
        CSoundData::Release(cache, data, release);
        channel = -1;
    }

    HRESULT Play(int32_t loops, int32_t newVolume)
    {
        // An object that is already playing keeps its volume and looping; the new values apply
        // only when it is resumed or started.
        if (!Link().IsPlaying() && g_pSoundSpeaker && object)
        {
            Link().Start(object, loops);
            Link().SetVolume(newVolume);
        }
        // Start works on the channel field by reference, so a negative index here means that no
        // channel was obtained.
        return channel < 0 ? ERR_FAILED : 0;
    }
};

CSoundItem::Half<hssSound> CSoundItem::SoundHalf()
{
    // The values follow the field order of Half. Channel and volume have the same type, so
    // swapping them would still compile.
    return Half<hssSound>{m_pSoundArchive, m_nSoundId,   m_pSound,         m_nSoundChannel,
                          m_nSoundVolume,  m_pSoundData, g_SoundDataCache, true};
}

CSoundItem::Half<hssMusic> CSoundItem::MusicHalf()
{
    return Half<hssMusic>{m_pMusicArchive, m_nMusicId,   m_pMusic,         m_nMusicChannel,
                          m_nMusicVolume,  m_pMusicData, g_MusicDataCache, false};
}

CSoundItem::~CSoundItem()
{
    UnloadAll(FALSE, TRUE);
}

HRESULT CSoundItem::LoadSound(DWORD id, BOOL rememberOnly)
{
    return SoundHalf().Load(id, rememberOnly);
}

void CSoundItem::UnloadSound(BOOL release)
{
    SoundHalf().Unload(release);
}

HRESULT CSoundItem::PlaySound(int32_t loops, int32_t volume)
{
    return SoundHalf().Play(loops, volume);
}

HRESULT CSoundItem::StopSound()
{
    return SoundHalf().Link().Stop();
}

HRESULT CSoundItem::PauseSound()
{
    return SoundHalf().Link().Pause();
}

HRESULT CSoundItem::ResumeSound()
{
    return SoundHalf().Link().Resume();
}

BOOL CSoundItem::IsSoundPlaying()
{
    return SoundHalf().Link().IsPlaying();
}

void CSoundItem::SetSoundVolume(int32_t volume)
{
    SoundHalf().Link().SetVolume(volume);
}

int32_t CSoundItem::GetSoundVolume()
{
    return SoundHalf().Link().GetVolume();
}

HRESULT CSoundItem::LoadSoundFile(const WCHAR* path)
{
    return SoundHalf().LoadFile(path);
}

HRESULT CSoundItem::LoadMusic(DWORD id, BOOL rememberOnly)
{
    return MusicHalf().Load(id, rememberOnly);
}

void CSoundItem::UnloadMusic(BOOL release)
{
    MusicHalf().Unload(release);
}

HRESULT CSoundItem::PlayMusic(int32_t loops, int32_t volume)
{
    return MusicHalf().Play(loops, volume);
}

HRESULT CSoundItem::StopMusic()
{
    return MusicHalf().Link().Stop();
}

HRESULT CSoundItem::PauseMusic()
{
    return MusicHalf().Link().Pause();
}

HRESULT CSoundItem::ResumeMusic()
{
    return MusicHalf().Link().Resume();
}

BOOL CSoundItem::IsMusicPlaying()
{
    return MusicHalf().Link().IsPlaying();
}

void CSoundItem::SetMusicVolume(int32_t volume)
{
    MusicHalf().Link().SetVolume(volume);
}

int32_t CSoundItem::GetMusicVolume()
{
    return MusicHalf().Link().GetVolume();
}

HRESULT CSoundItem::LoadMusicFile(const WCHAR* path)
{
    return MusicHalf().LoadFile(path);
}

// Each flag concerns its own cache: FALSE leaves an entry there at count 0 for a later load, TRUE
// lets it go when no other item uses it.
void CSoundItem::UnloadAll(BOOL releaseSound, BOOL releaseMusic)
{
    UnloadSound(releaseSound);
    UnloadMusic(releaseMusic);
}
