/*
 * Keeps two maps from resource id to an owned player object, one for effects and one for music,
 * and plays entries by id. LoadAll fills the maps, and an object enters its map only once it has
 * accepted its id, so a lookup that finds nothing ends as a quiet success. PlayMusic records which
 * music is current, and the calls on the current music look it up through that id.
 */
#include "core/sound/CSoundManager.h"

#include "core/sound/CGameMusic.h"
#include "core/sound/CGameSound.h"
#include "core/sound/CSoundObserver.h"

#include <new>

namespace
{
template <class T>
int AddObject(std::map<DWORD, T*>& map, DWORD id)
{
    if (map.count(id))
        return 1;
    // The nothrow form gives null when memory runs out, so the caller gets 0 instead of an
    // exception from this allocation.
    T* object = new (std::nothrow) T();
    if (!object)
        return 0;
    if (FAILED(object->SetResourceId(id)))
    {
        delete object;
        return 0;
    }
    map[id] = object;
    return 1;
}

template <class T>
void DeleteAll(std::map<DWORD, T*>& map)
{
    for (auto& pair : map)
        delete pair.second;
    map.clear();
}
} // namespace

CSoundManager* GetSoundManager()
{
    static CSoundManager manager;
    return &manager;
}

CSoundManager::~CSoundManager()
{
    DeleteAll(m_oSounds);
    DeleteAll(m_oMusic);
}

void CSoundManager::LoadAll()
{
    if (m_bLoaded)
        return;
    // The loop relies on the effect ids running without a gap, 30500 to 30512, which makes 13
    // sounds; an id added after SND_BOMB needs a new upper bound.
    for (DWORD id = SND_GROUP_POPPED; id <= SND_BOMB; ++id)
        AddSound(id);
    AddMusic(SND_MUSIC_GAME);
    AddMusic(SND_MUSIC_MENU);
    m_bLoaded = TRUE;
}

int CSoundManager::AddSound(DWORD id)
{
    return AddObject(m_oSounds, id);
}

int CSoundManager::AddMusic(DWORD id)
{
    return AddObject(m_oMusic, id);
}

CGameMusic* CSoundManager::FindMusic(DWORD id) const
{
    auto it = m_oMusic.find(id);
    return it == m_oMusic.end() ? nullptr : it->second;
}

CSoundObserver* CSoundManager::SetObserver(CSoundObserver* observer)
{
    CSoundObserver* old = m_pObserver;
    m_pObserver = observer;
    return old;
}

HRESULT CSoundManager::PlaySound(DWORD id, int32_t volume, int32_t loops)
{
    if (m_pObserver)
        m_pObserver->OnPlaySound(id, volume, loops);
    auto it = m_oSounds.find(id);
    if (it == m_oSounds.end())
        return S_OK;
    it->second->SetVolume(volume);
    return it->second->Play(loops);
}

HRESULT CSoundManager::StartMusic(DWORD id, int32_t volume, int32_t loops)
{
    if (m_pObserver)
        m_pObserver->OnPlayMusic(id, volume, loops);
    CGameMusic* music = FindMusic(id);
    if (!music)
        return S_OK;
    music->SetVolume(volume);
    return music->Play(loops);
}

HRESULT CSoundManager::StopMusic(DWORD id)
{
    CGameMusic* music = FindMusic(id);
    return music ? music->Stop() : 0;
}

HRESULT CSoundManager::PauseMusic(DWORD id)
{
    CGameMusic* music = FindMusic(id);
    return music ? music->Pause() : 0;
}

HRESULT CSoundManager::ResumeMusic(DWORD id)
{
    CGameMusic* music = FindMusic(id);
    return music ? music->Resume() : 0;
}

HRESULT CSoundManager::PlayMusic(DWORD id, int32_t volume, int32_t loops)
{
    // Going from 31000 to 31001 stops 31000 before 31001 starts. The new id becomes current even
    // when StartMusic fails or does not find it.
    if (m_nCurrentMusic != 0 && m_nCurrentMusic != id)
        StopMusic(m_nCurrentMusic);
    HRESULT hr = StartMusic(id, volume, loops);
    m_nCurrentMusic = id;
    return hr;
}

HRESULT CSoundManager::StopCurrentMusic()
{
    // Before the first PlayMusic the id is 0, which LoadAll does not load, so nothing is found and
    // the result is 0.
    return StopMusic(m_nCurrentMusic);
}

HRESULT CSoundManager::PauseCurrentMusic()
{
    return PauseMusic(m_nCurrentMusic);
}

HRESULT CSoundManager::ResumeCurrentMusic()
{
    return ResumeMusic(m_nCurrentMusic);
}

void CSoundManager::SetMusicVolume(int32_t volume)
{
    if (g_pSpeaker)
        g_pSpeaker->volumeMusics(volume);
}

void CSoundManager::SetSoundVolume(int32_t volume)
{
    if (g_pSpeaker)
        g_pSpeaker->volumeSounds(volume);
}
