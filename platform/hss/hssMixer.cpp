/*
 * Plays samples on a fixed set of channels by resampling each to the output rate, summing them in
 * a 32-bit accumulator and narrowing the sum to the output form. Configure has to run before Start
 * or Mix, since it creates the channels and sets the rate that MixChannel divides by. A channel is
 * busy while its sample pointer is set: Start sets it, and a stop or the end of a non-looping
 * sample clears it, which frees the channel for the Pick methods.
 */
#include "platform/hss/hssMixer.h"

#include "platform/hss/hssSample.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int CHUNK_FRAMES = 1024;

// Holds a loud sum at the limit instead of letting it wrap: 40000 becomes 32767, not -25536.
int16_t Saturate(int32_t value)
{
    return (int16_t)std::clamp<int32_t>(value, INT16_MIN, INT16_MAX);
}
} // namespace

hssMixer::hssMixer() : m_Accumulator(CHUNK_FRAMES * 2) {}

void hssMixer::Configure(std::mutex* lock, int rate, int bits, bool stereo, int musicChannels,
                         int soundChannels)
{
    m_nRate = rate;
    m_nBits = bits;
    m_bStereo = stereo;
    m_nMusicChannels = std::clamp(musicChannels, 1, HSS_MAX_CHANNELS);
    m_nSoundChannels = std::clamp(soundChannels, 1, HSS_MAX_CHANNELS);
    m_pChannels.reset(new hssChannel[ChannelCount()]);
    for (int i = 0; i < ChannelCount(); ++i)
        m_pChannels[i].m_pLock = lock;
}

hssChannel* hssMixer::Channel(int index)
{
    if (!m_pChannels || index < 0 || index >= ChannelCount())
        return nullptr;
    return &m_pChannels[index];
}

int hssMixer::PickSoundChannel() const
{
    int oldest = -1;
    for (int i = m_nMusicChannels; i < ChannelCount(); ++i)
    {
        const hssChannel& c = m_pChannels[i];
        if (!c.m_pSample)
            return i;
        // Start numbers only grow, so the smallest one marks the channel that was started first.
        if (!c.m_bPaused && (oldest < 0 || c.m_nStarted < m_pChannels[oldest].m_nStarted))
            oldest = i;
    }
    return oldest;
}

int hssMixer::PickMusicChannel() const
{
    for (int i = 0; i < m_nMusicChannels; ++i)
    {
        if (!m_pChannels[i].m_pSample)
            return i;
    }
    return -1;
}

// The index must be in range, as it is not checked here, and the sample must have frames:
// MixChannel reads frame 0 at once and takes a remainder by the length.
void hssMixer::Start(int index, const hssSample* sample)
{
    hssChannel& c = m_pChannels[index];
    c.m_pSample = sample;
    c.m_nPosition = 0;
    c.m_nStarted = ++m_nStartCounter;
    c.m_nVolume = HSS_VOLUME_MAX;
    c.m_bPaused = false;
}

void hssMixer::StopSounds()
{
    for (int i = m_nMusicChannels; i < ChannelCount(); ++i)
    {
        m_pChannels[i].m_pSample = nullptr;
        m_pChannels[i].m_bPaused = false;
    }
}

void hssMixer::StopAll()
{
    for (int i = 0; i < ChannelCount(); ++i)
    {
        m_pChannels[i].m_pSample = nullptr;
        m_pChannels[i].m_bPaused = false;
    }
}

void hssMixer::StopSample(const hssSample* sample)
{
    for (int i = 0; i < ChannelCount(); ++i)
    {
        if (m_pChannels[i].m_pSample == sample)
        {
            m_pChannels[i].m_pSample = nullptr;
            m_pChannels[i].m_bPaused = false;
        }
    }
}

void hssMixer::MixChannel(hssChannel& channel, int master, int32_t* acc, int frames)
{
    const hssSample* s = channel.m_pSample;
    const int16_t* pcm = s->samples();
    const uint32_t count = s->frames();
    const int sourceChannels = s->channels();
    const uint64_t end = (uint64_t)count << 32;
    // Positions are 32.32 fixed point in source frames. A 22050 Hz sample on a 44100 Hz output
    // steps by 2^31, half a frame.
    const uint64_t step = ((uint64_t)s->rate() << 32) / (uint64_t)m_nRate;
    const int32_t gain = channel.m_nVolume * master; // 0..4096, 4096 is unity
    uint64_t pos = channel.m_nPosition;

    for (int f = 0; f < frames; ++f)
    {
        uint32_t i = (uint32_t)(pos >> 32);
        // The last frame blends into the first when looping, else it is held, so nothing past the
        // data is read.
        uint32_t j = i + 1;
        if (j >= count)
            j = s->looping() ? 0 : i;
        // The widest difference, 65535, times the largest fraction, 32767, is 2147385345, just
        // under the int32_t limit.
        int32_t frac = (int32_t)((pos >> 17) & 0x7FFF); // 15 bits keep the products within 32 bits
        const int16_t* a = pcm + (size_t)i * sourceChannels;
        const int16_t* b = pcm + (size_t)j * sourceChannels;
        int32_t left = a[0] + (((b[0] - a[0]) * frac) >> 15);
        int32_t right = left;
        if (sourceChannels == 2)
            right = a[1] + (((b[1] - a[1]) * frac) >> 15);
        if (m_bStereo)
        {
            acc[2 * f] += (left * gain) >> 12;
            acc[2 * f + 1] += (right * gain) >> 12;
        }
        else
        {
            acc[f] += (((left + right) >> 1) * gain) >> 12;
        }

        pos += step;
        if (pos >= end)
        {
            if (!s->looping())
            {
                channel.m_pSample = nullptr;
                channel.m_bPaused = false;
                return;
            }
            // A remainder, as a step can be longer than the whole sample: with 2 frames, position
            // 5 wraps to 1.
            pos %= end;
        }
    }
    channel.m_nPosition = pos;
}

void hssMixer::Mix(void* out, int frames)
{
    const int outChannels = m_bStereo ? 2 : 1;
    BYTE* dest = (BYTE*)out;
    while (frames > 0)
    {
        // Work goes in pieces that fit the accumulator: 2500 frames are mixed as 1024, 1024 and
        // 452.
        int chunk = std::min(frames, CHUNK_FRAMES);
        int32_t* acc = m_Accumulator.data();
        std::memset(acc, 0, sizeof(int32_t) * (size_t)chunk * outChannels);
        for (int i = 0; i < ChannelCount(); ++i)
        {
            hssChannel& c = m_pChannels[i];
            if (c.m_pSample && !c.m_bPaused)
                MixChannel(c, i < m_nMusicChannels ? m_nMusicVolume : m_nSoundVolume, acc, chunk);
        }
        int samples = chunk * outChannels;
        if (m_nBits == 16)
        {
            int16_t* d = (int16_t*)dest;
            for (int k = 0; k < samples; ++k)
                d[k] = Saturate(acc[k]);
            dest += (size_t)samples * 2;
        }
        else
        {
            // Dropping the low byte gives -128..127, and the offset moves it to 0..255 with
            // silence at 128.
            for (int k = 0; k < samples; ++k)
                dest[k] = (BYTE)((Saturate(acc[k]) >> 8) + 128);
            dest += samples;
        }
        frames -= chunk;
    }
}
