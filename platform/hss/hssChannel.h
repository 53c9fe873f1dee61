// One voice of a speaker. A channel may be taken over by another sample at any time; sample() tells
// which object it plays now.
#pragma once

#include "platform/Types.h"

#include <mutex>

class hssSample;

constexpr int HSS_VOLUME_MAX = 64;

inline int hssClampVolume(int value)
{
    return value < 0 ? 0 : (value > HSS_VOLUME_MAX ? HSS_VOLUME_MAX : value);
}

class hssChannel
{
public:
    hssChannel(const hssChannel&) = delete;
    hssChannel& operator=(const hssChannel&) = delete;

    // Sets the volume, clamped to 0..64.
    void volume(int value);
    int volume() const;

    // Ends playback; the channel becomes free.
    void stop();
    // Pauses a playing channel: 0, or -1 when it was not playing.
    int pause();
    // Resumes a paused channel: 0, or -1 when it was not paused.
    int resume();
    bool paused() const;
    // Active and not paused.
    bool playing() const;
    // The object this channel plays (or holds while paused), or null when it is free.
    const hssSample* sample() const;

private:
    friend class hssMixer;
    hssChannel() = default;

    std::mutex* m_pLock = nullptr; // the owning speaker's mixer lock
    const hssSample* m_pSample = nullptr;
    uint64_t m_nPosition = 0; // frames in 32.32 fixed point
    uint64_t m_nStarted = 0;  // start order, for taking over the oldest
    int m_nVolume = HSS_VOLUME_MAX;
    bool m_bPaused = false;
};
