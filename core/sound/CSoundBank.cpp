/*
 * Keeps sound items under integer keys and plays one of them while silencing the rest. Items and
 * keys lie in parallel arrays, one pair for sounds and one for music, so an item and its key share
 * an index and must be added and removed together. An added item is loaded, given its volume and
 * then appended; later calls find it by key and leave the channel and data work to the item.
 */
#include "core/sound/CSoundBank.h"

#include "core/sound/CGameAudio.h"

#include <new>

namespace
{
constexpr int32_t QUIET_MUSIC_VOLUME = 9;

CSoundItem* Find(CDynArray<CSoundItem*>& items, CDynArray<int32_t>& keys, int32_t key)
{
    // Duplicate keys are accepted: the first match wins, and a later item with that key is reached
    // only by the loops over the whole array.
    for (int32_t i = 0; i < keys.GetSize() && i < items.GetSize(); ++i)
    {
        if (keys[i] == key)
            return items[i];
    }
    return nullptr;
}

// Takes over the item: if either array cannot grow, the item is deleted and null is returned, so
// the caller must not delete it again.
CSoundItem* Append(CDynArray<CSoundItem*>& items, CDynArray<int32_t>& keys, int32_t key, CSoundItem* item)
{
    int32_t index = items.Add(item);
    if (index < 0)
    {
        delete item;
        return nullptr;
    }
    if (keys.Add(key) < 0)
    {
        // The item is already in its array here; taking it out keeps the indexes of both arrays in
        // step.
        items.RemoveAt(index);
        delete item;
        return nullptr;
    }
    return item;
}

void DeleteItems(CDynArray<CSoundItem*>& items, CDynArray<int32_t>& keys)
{
    for (CSoundItem* item : items)
        delete item;
    // Both arrays are emptied together, so no deleted item can be found by its old key.
    items.SetSize(0);
    keys.SetSize(0);
}
} // namespace

CSoundBank::~CSoundBank()
{
    if (m_bOwnsItems)
    {
        DeleteAll();
        return;
    }
    // Items owned elsewhere are still used here, so they must outlive the bank.
    UnloadAll();
}

CSoundItem* CSoundBank::AddSound(int32_t key, DWORD id, BOOL rememberOnly, int32_t volume)
{
    CSoundItem* item = new (std::nothrow) CSoundItem();
    if (!item)
        return nullptr;
    // With rememberOnly, or with id 0, loading succeeds without making a sound object, and the
    // item is added all the same.
    if (FAILED(item->LoadSound(id, rememberOnly)))
    {
        delete item;
        return nullptr;
    }
    item->SetSoundVolume(volume);
    return Append(m_SoundItems, m_SoundKeys, key, item);
}

CSoundItem* CSoundBank::AddMusic(int32_t key, DWORD id, BOOL rememberOnly, int32_t volume)
{
    CSoundItem* item = new (std::nothrow) CSoundItem();
    if (!item)
        return nullptr;
    if (FAILED(item->LoadMusic(id, rememberOnly)))
    {
        delete item;
        return nullptr;
    }
    item->SetMusicVolume(volume);
    return Append(m_MusicItems, m_MusicKeys, key, item);
}

CSoundItem* CSoundBank::AddSoundFromSection(int32_t key, const CIniSection* section, BOOL rememberOnly)
{
    if (!section)
        return nullptr;
    return AddSound(key, section->GetDword("soundRCID", 0), rememberOnly, section->GetInt("sound_vol", 64));
}

CSoundItem* CSoundBank::AddMusicFromSection(int32_t key, const CIniSection* section, BOOL rememberOnly)
{
    if (!section)
        return nullptr;
    return AddMusic(key, section->GetDword("musicRCID", 0), rememberOnly, section->GetInt("music_vol", 64));
}

CSoundItem* CSoundBank::FindSound(int32_t key)
{
    return Find(m_SoundItems, m_SoundKeys, key);
}

CSoundItem* CSoundBank::FindMusic(int32_t key)
{
    return Find(m_MusicItems, m_MusicKeys, key);
}

HRESULT CSoundBank::PlaySoundOnly(int32_t key, int32_t loops, BOOL unloadOthers, BOOL reload)
{
    CSoundItem* keyed = FindSound(key);
    for (CSoundItem* item : m_SoundItems)
    {
        // Items are compared by pointer, so a second item under the same key counts as another one
        // and is stopped. This loop runs even when the key is unknown.
        if (item != keyed && item->IsSoundPlaying())
        {
            item->StopSound();
            if (unloadOthers)
                item->UnloadSound(FALSE);
        }
    }
    if (!keyed)
        return ERR_FAILED;
    // Id 0 keeps the item's stored id. This loads an item that was only remembered or has been
    // unloaded, and does nothing to one already loaded.
    if (reload)
        keyed->LoadSound(0, FALSE);
    return keyed->PlaySound(loops, 64);
}

HRESULT CSoundBank::PlayMusicOnly(int32_t key, int32_t loops, BOOL unloadOthers, BOOL reload)
{
    CSoundItem* keyed = FindMusic(key);
    for (CSoundItem* item : m_MusicItems)
    {
        if (item != keyed && item->IsMusicPlaying())
        {
            item->StopMusic();
            if (unloadOthers)
                item->UnloadMusic(FALSE);
        }
    }
    if (!keyed)
        return ERR_FAILED;
    // The other music has been stopped by now. Too quiet a setting, or no speaker, is not an
    // error: S_OK comes back though nothing starts.
    if (!g_pSoundSpeaker || g_pSoundSpeaker->volumeMusics() <= QUIET_MUSIC_VOLUME)
    {
        if (keyed->IsMusicPlaying())
            keyed->UnloadMusic(FALSE);
        return S_OK;
    }
    if (reload)
        keyed->LoadMusic(0, FALSE);
    return keyed->PlayMusic(loops, 64);
}

HRESULT CSoundBank::StopSound(int32_t key, BOOL unload)
{
    CSoundItem* item = FindSound(key);
    if (!item)
        return ERR_FAILED;
    item->StopSound();
    if (unload)
        item->UnloadSound(FALSE);
    return S_OK;
}

HRESULT CSoundBank::StopMusic(int32_t key, BOOL unload)
{
    CSoundItem* item = FindMusic(key);
    if (!item)
        return ERR_FAILED;
    item->StopMusic();
    // Unlike StopSound, this lets the cached data go too, once no other item counts it.
    if (unload)
        item->UnloadMusic(TRUE);
    return S_OK;
}

void CSoundBank::DeleteSounds()
{
    DeleteItems(m_SoundItems, m_SoundKeys);
}

void CSoundBank::DeleteMusic()
{
    DeleteItems(m_MusicItems, m_MusicKeys);
}

void CSoundBank::DeleteAll()
{
    DeleteMusic();
    DeleteSounds();
}

void CSoundBank::UnloadSounds()
{
    for (CSoundItem* item : m_SoundItems)
        item->UnloadSound(FALSE);
}

void CSoundBank::UnloadMusic()
{
    for (CSoundItem* item : m_MusicItems)
        item->UnloadMusic(TRUE);
}

void CSoundBank::UnloadAll()
{
    UnloadMusic();
    UnloadSounds();
}
