// A splash particle: thrown from a finished bubble, it flies until its bottom reaches the water line,
// then drifts on as a small wave until it leaves the water's width. Copies share the prototype's frames.
#pragma once

#include "core/graphics/CSprite.h"
#include "platform/Types.h"

class CKitSurface;

enum : int32_t
{
    PARTICLE_FLYING = 0,
    PARTICLE_WAVE = 1,
    PARTICLE_DONE = 2,
};

class CParticle
{
public:
    // The box a particle moves in; it lies far outside the screen.
    static constexpr RECT MOVE_BOX = {-100, -100, 600, 600};

    double m_dDX = 0;
    double m_dDY = 0;
    double m_dX = 0;
    double m_dY = 0;
    int32_t m_nLeftBound = 0;
    int32_t m_nRightBound = 0;
    int32_t m_nWaterLine = 0;
    int32_t m_nPhase = PARTICLE_FLYING;
    CSprite m_Particle;
    CSprite m_ParticleMask;
    RECT m_rcParticle = {};
    CSprite m_Wave;
    CSprite m_WaveMask;
    RECT m_rcWave = {};
    double m_dParticleDYOffset = 0;
    double m_dParticleDXOffset = 0;
    double m_dWaveDYOffset = 0;
    double m_dWaveDXOffset = 0;
    double m_dWaveInitDX = 0;
    double m_dWaveInitDY = 0;
    // Which rectangle moves, is tested and drawn: the wave's once the particle has become a wave. Kept
    // as a choice, never as a pointer, so a particle can be moved in memory.
    BOOL m_bWaveRect = FALSE;

    CParticle() = default;
    explicit CParticle(const CParticle* other);
    CParticle(const CParticle& other) = default;
    CParticle& operator=(const CParticle& other) = default;
    ~CParticle() = default;

    // The prototype from the layout section "particle": 0, or ERR_FAILED (no section, or one of the four
    // pictures does not load; E_OUTOFMEMORY when one cannot be made for lack of memory).
    HRESULT Load();
    // One tick: flying, turning into a wave at the water line, drifting, finishing outside the water.
    void Update();
    void Move(const RECT& box);
    void Draw(CKitSurface* target);
    // Flying and the current rectangle's bottom at or below the water line.
    bool HasReachedWater() const;

    void SetPhase(int32_t phase);
    int32_t GetPhase() const { return m_nPhase; }
    void SetDX(double dx) { m_dDX = dx; }
    void SetDY(double dy) { m_dDY = dy; }
    void SetWaterLine(int32_t y) { m_nWaterLine = y; }
    void SetLeftBound(int32_t x) { m_nLeftBound = x; }
    void SetRightBound(int32_t x) { m_nRightBound = x; }
    void SetPosition(int32_t x, int32_t y);
    // Both particle sprites go to the frame when they have frames and the frame exists.
    void SetFrame(int32_t frame);
    int32_t GetFrameCount() const { return m_Particle.GetFrameCount(); }

    RECT& CurrentRect() { return m_bWaveRect ? m_rcWave : m_rcParticle; }
    const RECT& CurrentRect() const { return m_bWaveRect ? m_rcWave : m_rcParticle; }

private:
    bool OutsideBounds() const;
};
