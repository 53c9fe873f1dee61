// A stand-in for the crossbow that records what the field asks of it.
#pragma once

#include "game/CGunLink.h"

#include <vector>

class CFakeGun : public CGunLink
{
public:
    int32_t m_nScore = 0;
    int32_t m_nInvalidations = 0;
    std::vector<int32_t> m_AddedScores; // every AddScore, 0 included
    std::vector<int32_t> m_TraceShots;  // every AddTraceShots
    RECT m_rcWater = {};

    void InvalidateTrace() override { ++m_nInvalidations; }
    int32_t GetScore() override { return m_nScore; }
    void AddScore(int32_t points) override
    {
        m_AddedScores.push_back(points);
        m_nScore += points;
    }
    int32_t AddTraceShots(int32_t n) override
    {
        m_TraceShots.push_back(n);
        return 1;
    }
    RECT GetWaterRect() override { return m_rcWater; }
};
