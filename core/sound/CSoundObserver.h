// Sees every play request that reaches the sound manager, whether the sound is loaded or not (tests
// record them this way).
#pragma once

#include "platform/Types.h"

class CSoundObserver
{
public:
    CSoundObserver() = default;
    virtual ~CSoundObserver() = default;
    CSoundObserver(const CSoundObserver&) = delete;
    CSoundObserver& operator=(const CSoundObserver&) = delete;

    // An effect asked for with PlaySound.
    virtual void OnPlaySound(DWORD id, int32_t volume, int32_t loops) = 0;
    // A music asked for with StartMusic or PlayMusic.
    virtual void OnPlayMusic(DWORD /*id*/, int32_t /*volume*/, int32_t /*loops*/) {}
};
