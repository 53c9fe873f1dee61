// A manual speaker (it advances only when rendered) published as the game's speaker, with the sound
// items reading their sounds from the given resource manager. When it goes, both globals are cleared
// and the sound data caches emptied.
#pragma once

#include "core/resources/CResourceManager.h"
#include "platform/hss/hssSpeaker.h"

#include <vector>

class CTestSpeaker : public hssSpeaker
{
public:
    static constexpr int RATE = 22050;

    explicit CTestSpeaker(CResourceManager* pResources);
    ~CTestSpeaker() override;

    // A mono 16-bit WAV of the given number of frames, for archive entries.
    static std::vector<BYTE> Wav(int frames);
};
