// Sound data that a speaker can play: the common part of hssSound and hssMusic.
#pragma once

#include "platform/hss/hssWav.h"

#include <atomic>

class hssSample
{
public:
    virtual ~hssSample();

    hssSample(const hssSample&) = delete;
    hssSample& operator=(const hssSample&) = delete;

    // Decodes a WAV image of `size` bytes. With `copy` the samples go into our own buffer and the caller
    // may free the data afterwards; without, the object plays from the caller's data, which must then
    // stay as it is while the object holds it. Loading stops every channel that plays this object.
    // Returns 0, ERR_BAD_DATA, E_INVALIDARG or E_OUTOFMEMORY.
    int load(const void* data, size_t size, bool copy);
    // Loads a WAV file; ERR_CANNOT_OPEN when it cannot be read.
    int load(const WCHAR* path);

    // Looping is read when the end of the data is reached, so it may change while playing.
    void loop(bool on) { m_bLoop.store(on, std::memory_order_relaxed); }
    bool looping() const { return m_bLoop.load(std::memory_order_relaxed); }

    bool loaded() const { return m_Pcm.nFrames > 0; }
    int rate() const { return m_Pcm.nRate; }
    int channels() const { return m_Pcm.nChannels; }
    uint32_t frames() const { return m_Pcm.nFrames; }
    const int16_t* samples() const { return m_Pcm.Data(); }

protected:
    hssSample() = default;

private:
    int Adopt(hssPcm& pcm);

    hssPcm m_Pcm;
    std::atomic<bool> m_bLoop{false};
};
