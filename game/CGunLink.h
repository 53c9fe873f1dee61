// What the bubble field asks of the crossbow: its score, trace shots, the invalidation of its aiming
// trace, and the water strip that the splash particles land on. The field works without a crossbow
// (no link set): it then scores nothing and its particles see an empty water strip.
#pragma once

#include "platform/Types.h"

class CGunLink
{
public:
    CGunLink() = default;
    virtual ~CGunLink() = default;
    CGunLink(const CGunLink&) = delete;
    CGunLink& operator=(const CGunLink&) = delete;

    // The grid changed: a trace computed before is stale.
    virtual void InvalidateTrace() = 0;
    // The score the counter shows.
    virtual int32_t GetScore() = 0;
    // Adds points to the counter (also 0).
    virtual void AddScore(int32_t points) = 0;
    // Turns the aiming trace on for n more shots; 1.
    virtual int32_t AddTraceShots(int32_t n) = 0;
    // The water strip's rectangle: its top is the particles' water line, its left and right their bounds.
    virtual RECT GetWaterRect() = 0;
};
