/*
 * Plays one sound effect, passing loading and starting to the base class templates and the rest to
 * a link made anew for each call. The sample check is on in both paths, so a channel now playing
 * another sample is left alone.
 */
#include "core/sound/CGameSound.h"

#include "core/sound/CChannelLink.h"

CGameSound::~CGameSound()
{
    // Unload also clears m_pData, so the base destructor finds nothing left to release.
    Unload();
}

CChannelLink CGameSound::Link()
{
    return CChannelLink(g_pSpeaker, m_nChannel, m_nVolume, m_pSound, true);
}

HRESULT CGameSound::Load()
{
    // A sound keeps an object whose load failed and does not load it again.
    return LoadObject(m_pSound, true);
}

HRESULT CGameSound::Unload()
{
    return UnloadObject(m_pSound);
}

HRESULT CGameSound::Play(int32_t loops)
{
    return PlayObject(m_pSound, true, loops);
}

HRESULT CGameSound::Pause()
{
    return Link().Pause();
}

HRESULT CGameSound::Resume()
{
    return Link().Resume();
}

HRESULT CGameSound::Stop()
{
    return Link().Stop();
}

BOOL CGameSound::IsPlaying()
{
    return Link().IsPlaying();
}

void CGameSound::SetVolume(int32_t volume)
{
    Link().SetVolume(volume);
}

int32_t CGameSound::GetVolume()
{
    return Link().GetVolume();
}
