/*
 * Control calls of one mixer voice, made under the speaker's mixer lock so that sample and pause
 * flag are read and changed together. m_pLock must be set before the first call, and a caller must
 * not already hold that lock, since std::mutex is not recursive.
 */
#include "platform/hss/hssChannel.h"

void hssChannel::volume(int value)
{
    std::lock_guard<std::mutex> hold(*m_pLock);
    m_nVolume = hssClampVolume(value);
}

int hssChannel::volume() const
{
    std::lock_guard<std::mutex> hold(*m_pLock);
    return m_nVolume;
}

void hssChannel::stop()
{
    std::lock_guard<std::mutex> hold(*m_pLock);
    m_pSample = nullptr;
    // Cleared with the sample, so a free channel is not left marked as paused.
    m_bPaused = false;
}

int hssChannel::pause()
{
    std::lock_guard<std::mutex> hold(*m_pLock);
    if (!m_pSample || m_bPaused)
        return -1;
    m_bPaused = true;
    return 0;
}

int hssChannel::resume()
{
    std::lock_guard<std::mutex> hold(*m_pLock);
    if (!m_pSample || !m_bPaused)
        return -1;
    m_bPaused = false;
    return 0;
}

bool hssChannel::paused() const
{
    std::lock_guard<std::mutex> hold(*m_pLock);
    return m_pSample && m_bPaused;
}

bool hssChannel::playing() const
{
    std::lock_guard<std::mutex> hold(*m_pLock);
    return m_pSample && !m_bPaused;
}

const hssSample* hssChannel::sample() const
{
    std::lock_guard<std::mutex> hold(*m_pLock);
    return m_pSample;
}
