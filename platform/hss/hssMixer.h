// The channel array and the mixing arithmetic of a speaker. Every member except the constructor
// expects the owner's lock to be held.
#pragma once

#include "platform/hss/hssChannel.h"

#include <memory>
#include <vector>

class hssMixer
{
public:
    hssMixer();

    // Sets the output form and makes a fresh channel array: the music channels first, then the
    // sound channels. Counts are clamped to 1..HSS_MAX_CHANNELS.
    void Configure(std::mutex* lock, int rate, int bits, bool stereo, int musicChannels, int soundChannels);

    int Rate() const { return m_nRate; }
    int Bits() const { return m_nBits; }
    bool Stereo() const { return m_bStereo; }
    int MusicChannels() const { return m_nMusicChannels; }
    int SoundChannels() const { return m_nSoundChannels; }
    int ChannelCount() const { return m_nMusicChannels + m_nSoundChannels; }
    int FrameBytes() const { return (m_bStereo ? 2 : 1) * (m_nBits / 8); }

    hssChannel* Channel(int index);

    // A free sound channel, else the oldest playing one (paused channels are never taken); -1 when
    // every sound channel is paused.
    int PickSoundChannel() const;
    // A free music channel; music channels are never taken over. -1 when none is free.
    int PickMusicChannel() const;
    // Starts the sample from its beginning at full channel volume.
    void Start(int index, const hssSample* sample);

    void StopSounds();
    void StopAll();
    void StopSample(const hssSample* sample);

    int SoundVolume() const { return m_nSoundVolume; }
    int MusicVolume() const { return m_nMusicVolume; }
    void SetSoundVolume(int value) { m_nSoundVolume = hssClampVolume(value); }
    void SetMusicVolume(int value) { m_nMusicVolume = hssClampVolume(value); }

    // Mixes `frames` output frames into `out` (16-bit signed or 8-bit unsigned, interleaved) and
    // advances every playing channel.
    void Mix(void* out, int frames);

    static constexpr int HSS_MAX_CHANNELS = 64;

private:
    void MixChannel(hssChannel& channel, int master, int32_t* acc, int frames);

    std::unique_ptr<hssChannel[]> m_pChannels;
    int m_nMusicChannels = 0;
    int m_nSoundChannels = 0;
    int m_nRate = 0;
    int m_nBits = 16;
    bool m_bStereo = true;
    int m_nSoundVolume = HSS_VOLUME_MAX;
    int m_nMusicVolume = HSS_VOLUME_MAX;
    uint64_t m_nStartCounter = 0;
    std::vector<int32_t> m_Accumulator;
};
