// The channel operations shared by the game's sound objects and the sound items: a speaker channel
// found by index, used only while it may be trusted. With the sample check set, a channel that no
// longer plays the object's own sample (the speaker gave it to another) is never touched and is
// forgotten; without it the index is trusted.
#pragma once

#include "platform/Types.h"
#include "platform/hss/hssMusic.h"
#include "platform/hss/hssSound.h"
#include "platform/hss/hssSpeaker.h"

// The flags the game starts every sample with.
constexpr DWORD HSS_PLAY_FLAGS = 0x10000000;

class CChannelLink
{
public:
    // Works on the caller's channel index and stored volume.
    CChannelLink(hssSpeaker* speaker, int32_t& channel, int32_t& volume, const hssSample* own,
                 bool checkSample)
        : m_pSpeaker(speaker), m_rChannel(channel), m_rVolume(volume), m_pOwn(own),
          m_bCheckSample(checkSample)
    {
    }

    // The channel when there is one that may be used, else null.
    hssChannel* Channel();
    // A library object, a channel and a speaker, and the channel reports playing.
    bool IsPlaying();
    // ERR_FAILED without a channel or speaker, or when the channel is gone; else 0.
    HRESULT Pause();
    // Only a paused channel resumes (else ERR_FAILED); the stored volume is applied again.
    HRESULT Resume();
    // ERR_FAILED without a channel; otherwise the channel is stopped (when it may be used) and
    // forgotten: 0.
    HRESULT Stop();
    // Stores the volume and gives it to the channel when there is one.
    void SetVolume(int32_t volume);
    // The channel's volume (stored as well) when there is a channel, else the stored volume.
    int32_t GetVolume();

    // Sets looping (a loop count of 0 or less loops), resumes a paused channel or else starts the object
    // on a new channel. Needs a speaker.
    void Start(hssSound* sound, int32_t loops);
    void Start(hssMusic* music, int32_t loops);

private:
    bool Resumed(hssSample* object, int32_t loops);

    hssSpeaker* m_pSpeaker;
    int32_t& m_rChannel;
    int32_t& m_rVolume;
    const hssSample* m_pOwn;
    bool m_bCheckSample;
};
