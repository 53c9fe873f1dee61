// Where a speaker's mixed output goes. A backend pulls frames through the mix callback, which takes the
// speaker's mixer lock itself; backends are started and stopped without that lock held.
#pragma once

#include "platform/Types.h"

typedef void (*PFN_HSS_MIX)(void* context, void* out, int frames);

class hssBackend
{
public:
    virtual ~hssBackend() = default;
    // Holds or lets go of the output (the speaker's suspend and resume).
    virtual void Pause(bool paused) = 0;
};
