/*
 * Opens a manually driven speaker and publishes it, with its resource manager, through the sound
 * globals for as long as it lives.
 */
#include "tests/support/CTestSpeaker.h"

#include "core/sound/CGameAudio.h"
#include "core/sound/CSoundItem.h"
#include "platform/hss/hssWav.h"

#include <gtest/gtest.h>

CTestSpeaker::CTestSpeaker(CResourceManager* pResources)
{
    EXPECT_EQ(0, open(hssOutput::Manual, RATE, 16, false, 1, 16));
    g_pSpeaker = this;
    g_pSoundResources = pResources;
}

CTestSpeaker::~CTestSpeaker()
{
    g_pSpeaker = nullptr;
    g_pSoundResources = nullptr;
    g_SoundDataCache.RemoveAll();
    g_MusicDataCache.RemoveAll();
}

std::vector<BYTE> CTestSpeaker::Wav(int frames)
{
    std::vector<int16_t> samples((size_t)frames);
    // A sawtooth from -5000 to 4800 that repeats every 50 frames, which at RATE is 441 Hz.
    for (int i = 0; i < frames; ++i)
        samples[(size_t)i] = (int16_t)((i % 50) * 200 - 5000);
    return hssEncodeWav16(RATE, 1, samples);
}
