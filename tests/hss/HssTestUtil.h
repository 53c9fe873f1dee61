// Small fixtures for the sound library tests: samples built in memory and a manual speaker.
#pragma once

#include "platform/hss/hssMusic.h"
#include "platform/hss/hssSound.h"
#include "platform/hss/hssSpeaker.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

template <class T>
std::unique_ptr<T> MakeSample(int rate, int channels, const std::vector<int16_t>& samples, bool loop = false)
{
    auto sample = std::make_unique<T>();
    std::vector<BYTE> wav = hssEncodeWav16(rate, channels, samples);
    EXPECT_EQ(0, sample->load(wav.data(), wav.size(), true));
    sample->loop(loop);
    return sample;
}

inline std::vector<int16_t> Constant(size_t frames, int16_t value)
{
    return std::vector<int16_t>(frames, value);
}

// 16-bit output of the next `frames` frames of a manual speaker.
inline std::vector<int16_t> Render16(hssSpeaker& speaker, int frames)
{
    std::vector<int16_t> out((size_t)frames * (speaker.stereo() ? 2 : 1), 0x5555);
    EXPECT_EQ(0, speaker.render(out.data(), frames));
    return out;
}
