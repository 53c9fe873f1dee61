/*
 * Steers one speaker channel by its remembered number, looking the channel up again for each
 * operation instead of keeping a pointer. Starting a sound first tries to resume a paused channel
 * and takes a new one only if that fails.
 */
#include "core/sound/CChannelLink.h"

hssChannel* CChannelLink::Channel()
{
    if (m_rChannel < 0 || !m_pSpeaker)
        return nullptr;
    hssChannel* channel = m_pSpeaker->channel(m_rChannel);
    // The speaker may have given the number to another sample; forgetting it keeps later calls off
    // that sound.
    if (m_bCheckSample && (!channel || channel->sample() != m_pOwn))
    {
        m_rChannel = -1;
        return nullptr;
    }
    return channel;
}

bool CChannelLink::IsPlaying()
{
    if (!m_pOwn)
        return false;
    hssChannel* channel = Channel();
    return channel && channel->playing();
}

HRESULT CChannelLink::Pause()
{
    hssChannel* channel = Channel();
    if (!channel)
        return ERR_FAILED;
    channel->pause();
    return S_OK;
}

HRESULT CChannelLink::Resume()
{
    hssChannel* channel = Channel();
    if (!channel || !channel->paused())
        return ERR_FAILED;
    channel->resume();
    // Applies a volume that was set while no channel could be reached.
    SetVolume(m_rVolume);
    return S_OK;
}

HRESULT CChannelLink::Stop()
{
    if (m_rChannel < 0)
        return ERR_FAILED;
    if (m_pSpeaker)
    {
        hssChannel* channel = m_pSpeaker->channel(m_rChannel);
        // Same ownership test as in Channel(), but the number is dropped below either way.
        if (channel && (!m_bCheckSample || channel->sample() == m_pOwn))
            channel->stop();
    }
    m_rChannel = -1;
    return S_OK;
}

void CChannelLink::SetVolume(int32_t volume)
{
    m_rVolume = volume;
    if (hssChannel* channel = Channel())
        channel->volume(volume);
}

int32_t CChannelLink::GetVolume()
{
    if (hssChannel* channel = Channel())
        m_rVolume = channel->volume();
    return m_rVolume;
}

bool CChannelLink::Resumed(hssSample* object, int32_t loops)
{
    // Only the sign matters: 0 turns looping on, 3 turns it off.
    object->loop(loops <= 0);
    return SUCCEEDED(Resume());
}

void CChannelLink::Start(hssSound* sound, int32_t loops)
{
    if (!Resumed(sound, loops))
        m_rChannel = m_pSpeaker->playSound(sound, HSS_PLAY_FLAGS);
}

void CChannelLink::Start(hssMusic* music, int32_t loops)
{
    if (!Resumed(music, loops))
        m_rChannel = m_pSpeaker->playMusic(music, HSS_PLAY_FLAGS);
}
