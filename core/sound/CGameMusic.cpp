/*
 * Plays one piece of music on the speaker and fades it out step by step. Loading and starting go
 * through the base class templates; the other channel work goes through a short-lived link that
 * refers to this object's own channel and volume fields. SF_PLAYING records successful calls,
 * while IsPlaying asks the channel itself.
 */
#include "core/sound/CGameMusic.h"

#include "core/sound/CChannelLink.h"

#include <algorithm>

CGameMusic::~CGameMusic()
{
    if (m_pMusic)
    {
        // The object goes before the base destructor releases the data it plays in place.
        Stop();
        delete m_pMusic;
    }
}

CChannelLink CGameMusic::Link()
{
    return CChannelLink(g_pSpeaker, m_nChannel, m_nVolume, m_pMusic, false);
}

HRESULT CGameMusic::Load()
{
    return LoadObject(m_pMusic, false);
}

HRESULT CGameMusic::Unload()
{
    return UnloadObject(m_pMusic);
}

HRESULT CGameMusic::Play(int32_t loops)
{
    HRESULT hr = PlayObject(m_pMusic, false, loops);
    if (SUCCEEDED(hr))
        m_nFlags |= SF_PLAYING;
    return hr;
}

HRESULT CGameMusic::Pause()
{
    HRESULT hr = Link().Pause();
    if (SUCCEEDED(hr))
        m_nFlags &= ~SF_PLAYING;
    return hr;
}

HRESULT CGameMusic::Resume()
{
    HRESULT hr = Link().Resume();
    if (SUCCEEDED(hr))
        m_nFlags |= SF_PLAYING;
    return hr;
}

HRESULT CGameMusic::Stop()
{
    HRESULT hr = Link().Stop();
    if (SUCCEEDED(hr))
        m_nFlags &= ~SF_PLAYING;
    return hr;
}

DWORD CGameMusic::StartFadeOut()
{
    DWORD old = m_nFlags;
    m_nFlags |= SF_FADING;
    return old;
}

HRESULT CGameMusic::FadeStep()
{
    // A step uses up SF_FADING, so StartFadeOut must come before each one. With volume 64 and step
    // 30 the volume becomes 34, then 4; the next result, -26, stops the music.
    if ((m_nFlags & (SF_FADING | SF_LOADED)) != (SF_FADING | SF_LOADED))
        return S_OK;
    m_nFlags &= ~SF_FADING;
    int64_t volume = (int64_t)m_nVolume - m_nFadeStep;
    // A step that does not divide the volume would take it below zero: that ends the fade too.
    if (m_nFadeStep == 0 || volume <= 0)
        return Stop();
    // A negative step raises the volume, hence the 64-bit sum and the upper limit.
    SetVolume((int32_t)std::min<int64_t>(volume, INT32_MAX));
    return S_OK;
}

BOOL CGameMusic::IsPlaying()
{
    return Link().IsPlaying();
}

void CGameMusic::SetVolume(int32_t volume)
{
    Link().SetVolume(volume);
}

int32_t CGameMusic::GetVolume()
{
    return Link().GetVolume();
}
