#include "core/sound/CGameAudio.h"

#include "core/resources/CResourceManager.h"
#include "core/sound/CChannelLink.h"
#include "core/sound/CSoundData.h"
#include "platform/hss/hssMusic.h"
#include "platform/hss/hssSound.h"

#include <new>

hssSpeaker* g_pSpeaker = nullptr;
hssSpeaker*& g_pSoundSpeaker = g_pSpeaker;

namespace
{
const bool g_bForgetsSpeaker = hssSpeaker::ForgetOnDestroy(&g_pSpeaker);

// The resource data that the game's sound objects play, shared by id: a game window's music plays the
// data that the sound manager's music of the same id read at start.
CIdMap g_GameAudioData;
} // namespace

CGameAudio::~CGameAudio()
{
    // The owner has deleted its object by now.
    CSoundData::Release(g_GameAudioData, m_pData, true);
}

HRESULT CGameAudio::SetResourceId(DWORD id)
{
    m_nResourceId = id;
    return Load();
}

HRESULT CGameAudio::LoadFromSection(const char* section)
{
    const CIniSection* s = g_SoundSettings.FindSection(section);
    if (!s)
        return E_INVALIDARG;
    m_nResourceId = s->GetDword("m_dwSoundRCID", 0xFFFFFFFF);
    if (m_nResourceId == 0xFFFFFFFF)
        return ERR_FAILED;
    m_nFadeStep = (int32_t)s->GetDword("m_dwVolumeDownSpeed", 0);
    m_nVolume = (int32_t)s->GetDword("m_dwVolume", 0);
    return Load();
}

template <class T>
HRESULT CGameAudio::LoadObject(T*& object, bool anyObjectCounts)
{
    if (!g_pResourceManager || !g_pResourceManager->FindArchive(m_nResourceId))
        return ERR_FAILED;
    if (m_nResourceId == 0 || (m_nFlags & SF_LOADED) || (anyObjectCounts && object))
        return S_OK;
    CResourceArchive* archive = g_pResourceManager->FindArchive(m_nResourceId);
    CResourceCacheEntry* entry = CSoundData::Acquire(g_GameAudioData, archive, m_nResourceId);
    if (!entry)
        return E_OUTOFMEMORY;
    // An object whose earlier load failed is loaded again rather than replaced (and leaked).
    if (!object)
        object = new (std::nothrow) T();
    int status = object ? object->load(entry->m_pData, entry->m_dwSize, false) : E_OUTOFMEMORY;
    if (status != 0)
    {
        CSoundData::Settle(g_GameAudioData, entry, false);
        return status;
    }
    // The object plays the shared data in place now, no longer any it held before.
    CSoundData::Release(g_GameAudioData, m_pData, true);
    m_pData = CSoundData::Settle(g_GameAudioData, entry, true);
    m_nFlags |= SF_LOADED;
    return S_OK;
}

template <class T>
HRESULT CGameAudio::UnloadObject(T*& object)
{
    Stop();
    delete object;
    object = nullptr;
    CSoundData::Release(g_GameAudioData, m_pData, true);
    m_nChannel = -1;
    m_nFlags &= ~SF_LOADED;
    return S_OK;
}

template <class T>
HRESULT CGameAudio::PlayObject(T* object, bool checkSample, int32_t loops)
{
    CChannelLink link(g_pSpeaker, m_nChannel, m_nVolume, object, checkSample);
    if (!link.IsPlaying())
    {
        if (g_pSpeaker && object)
            link.Start(object, loops);
        link.SetVolume(m_nVolume);
    }
    return m_nChannel < 0 ? ERR_FAILED : 0;
}

template HRESULT CGameAudio::LoadObject<hssSound>(hssSound*& object, bool anyObjectCounts);
template HRESULT CGameAudio::LoadObject<hssMusic>(hssMusic*& object, bool anyObjectCounts);
template HRESULT CGameAudio::UnloadObject<hssSound>(hssSound*& object);
template HRESULT CGameAudio::UnloadObject<hssMusic>(hssMusic*& object);
template HRESULT CGameAudio::PlayObject<hssSound>(hssSound* object, bool checkSample, int32_t loops);
template HRESULT CGameAudio::PlayObject<hssMusic>(hssMusic* object, bool checkSample, int32_t loops);
