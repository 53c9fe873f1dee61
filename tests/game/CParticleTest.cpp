// Splash particles: flying, turning into waves on the water line, finishing outside the water, and
// the splash of a finished bubble.
#include "game/CParticle.h"

#include "game/SpritePair.h"

#include "tests/game/FieldFixture.h"
#include "tests/game/ScriptedRandom.h"
#include "tests/support/CPixelReader.h"

namespace
{
class ParticleTest : public FieldFixture
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, InitField(8, 7));
        m_Gun.m_rcWater = RECT{20, 300, 220, 310};
    }

    // A loaded particle flying from (x, y) with (dx, dy) over the fixture's water.
    CParticle Flying(int32_t x, int32_t y, double dx, double dy)
    {
        CParticle p(&m_Field.m_Particle);
        p.SetPhase(PARTICLE_FLYING);
        p.SetWaterLine(300);
        p.SetLeftBound(20);
        p.SetRightBound(220);
        p.SetPosition(x, y);
        p.SetDX(dx);
        p.SetDY(dy);
        return p;
    }
};
} // namespace

TEST_F(ParticleTest, LoadReadsTheSection)
{
    const CParticle& p = m_Field.m_Particle;
    EXPECT_EQ(4, p.GetFrameCount());
    EXPECT_EQ(4, p.m_rcParticle.right);
    EXPECT_EQ(4, p.m_rcParticle.bottom);
    EXPECT_EQ(6, p.m_rcWave.right);
    EXPECT_EQ(2, p.m_rcWave.bottom);
    EXPECT_DOUBLE_EQ(0.5, p.m_dParticleDYOffset);
    EXPECT_DOUBLE_EQ(2, p.m_dWaveInitDX);
    EXPECT_EQ(0, p.m_Particle.m_bAnimAuto);
    CParticle missing;
    m_Settings.Store().Clear();
    EXPECT_EQ(ERR_FAILED, missing.Load());
}

TEST_F(ParticleTest, PhaseTable)
{
    struct SCase
    {
        const char* name;
        int32_t x, y;
        int32_t phase;     // after one tick
        bool splash;       // the splash sound of that tick
        int32_t left, top; // of the rectangle drawn in the new phase
    } cases[] = {
        {"above the water it flies on", 100, 290, PARTICLE_FLYING, false, 101, 293},
        {"its bottom one above the line", 100, 295, PARTICLE_FLYING, false, 101, 298},
        // Bottom exactly on the line: a wave this tick at the particle's left, without moving.
        {"its bottom on the line", 100, 296, PARTICLE_WAVE, true, 100, 300},
        {"below the line", 100, 305, PARTICLE_WAVE, true, 100, 300},
        // Right edge 19: one pixel left of the bound: finished, though the splash is heard.
        {"left of the water", 15, 296, PARTICLE_DONE, true, 15, 296},
        {"touching the left bound", 16, 296, PARTICLE_WAVE, true, 16, 300},
        {"right of the water", 221, 296, PARTICLE_DONE, true, 221, 296},
        {"touching the right bound", 220, 296, PARTICLE_WAVE, true, 220, 300},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Field.m_Particles.SetSize(0);
        m_Field.m_Particles.Add(Flying(c.x, c.y, 1, 2.5));
        m_Sounds.Clear();
        m_Field.UpdateEffects();
        EXPECT_EQ(c.splash ? std::vector<DWORD>{SND_PARTICLE_SPLASH} : std::vector<DWORD>{}, m_Sounds.Ids());
        if (c.phase == PARTICLE_DONE)
        {
            EXPECT_EQ(0, m_Field.m_Particles.GetSize()); // removed the same tick
            continue;
        }
        ASSERT_EQ(1, m_Field.m_Particles.GetSize());
        const CParticle& p = m_Field.m_Particles[0];
        EXPECT_EQ(c.phase, p.GetPhase());
        EXPECT_EQ(c.left, p.CurrentRect().left);
        EXPECT_EQ(c.top, p.CurrentRect().top);
        if (c.phase == PARTICLE_WAVE)
        {
            // Whatever its speed was, the wave starts with its own.
            EXPECT_DOUBLE_EQ(2, p.m_dDX);
            EXPECT_DOUBLE_EQ(0, p.m_dDY);
            EXPECT_EQ(c.left + 6, p.m_rcWave.right);
            EXPECT_EQ(302, p.m_rcWave.bottom);
        }
        else
            EXPECT_DOUBLE_EQ(3.0, p.m_dDY); // accelerated before moving
    }
}

TEST_F(ParticleTest, WaveDriftsOutOfTheWaterAndIsRemoved)
{
    m_Field.m_Particles.Add(Flying(200, 296, -5, 1));
    m_Field.UpdateEffects();
    ASSERT_EQ(PARTICLE_WAVE, m_Field.m_Particles[0].GetPhase());
    int32_t ticks = 1;
    m_Sounds.Clear();
    while (m_Field.m_Particles.GetSize() > 0 && ticks < 100)
    {
        m_Field.UpdateEffects();
        ++ticks;
    }
    // From x 200 at 2 a tick: its left passes 220 after 11 more moves, the tick after finishes it.
    EXPECT_EQ(13, ticks);
    EXPECT_TRUE(m_Sounds.Ids().empty());
}

TEST_F(ParticleTest, WithoutOffsetsAParticleFliesStraight)
{
    CParticle p = Flying(50, 100, 3, -2);
    p.m_dParticleDYOffset = 0;
    for (int i = 1; i <= 20; ++i)
    {
        p.Update();
        EXPECT_EQ(50 + 3 * i, p.CurrentRect().left);
        EXPECT_EQ(100 - 2 * i, p.CurrentRect().top);
    }
    // Far outside the screen it bounces off the box.
    CParticle far = Flying(595, 0, 3, 0);
    far.m_nRightBound = 1000;
    far.m_dParticleDYOffset = 0;
    far.Update();
    EXPECT_EQ(596, far.CurrentRect().left);
    EXPECT_DOUBLE_EQ(-3, far.m_dDX);
}

TEST_F(ParticleTest, ParticlesKeepTheirOwnRectanglesWhenTheListMoves)
{
    // Waves and flying particles mixed in a list that grows many times over.
    CDynArray<CParticle> list;
    for (int32_t i = 0; i < 200; ++i)
    {
        CParticle p = Flying(30 + i % 100, i % 2 ? 296 : 100, 0, 0);
        p.m_dParticleDYOffset = 0;
        if (i % 2)
            p.Update(); // a wave
        list.Add(p);
    }
    for (int32_t i = 0; i < 200; ++i)
    {
        CParticle& p = list[i];
        EXPECT_EQ(i % 2 ? PARTICLE_WAVE : PARTICLE_FLYING, p.GetPhase());
        EXPECT_EQ(i % 2 ? &p.m_rcWave : &p.m_rcParticle, &p.CurrentRect());
        p.Update();
        EXPECT_EQ(30 + i % 100 + (i % 2 ? 2 : 0), p.CurrentRect().left) << i;
    }
    // Removing moves the rest down: each still moves its own rectangle.
    list.RemoveAt(0, 101);
    list[0].Update();
    EXPECT_EQ(30 + 1 + 2 + 2, list[0].CurrentRect().left); // a wave, moved twice since
    EXPECT_EQ(&list[0].m_rcWave, &list[0].CurrentRect());
}

TEST_F(ParticleTest, DrawShowsThePairOfThePhase)
{
    CParticle p = Flying(50, 100, 0, 0);
    m_Target.Clear(0);
    p.Draw(&m_Target);
    CPixelReader pixels(m_Target);
    EXPECT_TRUE(pixels.All(RECT{50, 100, 54, 104}, RGB(0, 0, 255)));
    p.SetPhase(PARTICLE_WAVE);
    p.m_rcWave = RECT{60, 120, 66, 122};
    p.Draw(&m_Target);
    EXPECT_TRUE(pixels.All(RECT{60, 120, 66, 122}, RGB(255, 255, 255)));
    m_Target.Clear(0);
    p.SetPhase(PARTICLE_DONE);
    p.Draw(&m_Target);
    p.Draw(nullptr);
    RECT drawn = pixels.Bounds(0);
    EXPECT_EQ(0, drawn.right - drawn.left); // nothing
}

TEST_F(ParticleTest, SpawnTable)
{
    // The fixture: quantity 3, dx = rand() % 3 + 1, dy = rand() % 2 - 3, four frames.
    struct SCase
    {
        const char* name;
        std::vector<int32_t> random;
        std::vector<double> dx, dy;
        std::vector<int32_t> frames;
    } cases[] = {
        {"r 40: no twins", {40, 0, 0, 0, 1, 1, 1, 2, 3, 2}, {1, 2, 3}, {-3, -2, -2}, {0, 1, 2}},
        {"r 41: mirrored twins drawn anew",
         {41, 0, 0, 0, 1, 1, 1, 2, 0, 2, 0, 1, 0, 5, 4, 3, 2, 1, 0},
         {1, -2, 3, -1, 3, -3},
         {-3, -2, -3, -2, -3, -2},
         {0, 1, 2, 0, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Field.m_Particles.SetSize(0);
        CScriptedRandom random({}, CScriptedRandom::EFFECTS);
        random.Add(c.random);
        m_Field.SpawnParticles(100, 50);
        EXPECT_TRUE(random.AllDrawn());
        ASSERT_EQ(c.dx.size(), (size_t)m_Field.m_Particles.GetSize());
        for (int32_t i = 0; i < m_Field.m_Particles.GetSize(); ++i)
        {
            const CParticle& p = m_Field.m_Particles[i];
            EXPECT_DOUBLE_EQ(c.dx[i], p.m_dDX) << i;
            EXPECT_DOUBLE_EQ(c.dy[i], p.m_dDY) << i;
            EXPECT_EQ(c.frames[i], p.m_Particle.m_nCurFrame) << i;
            EXPECT_EQ(c.frames[i], p.m_ParticleMask.m_nCurFrame) << i;
            // The particle's centre on the cell's centre; the crossbow's water.
            EXPECT_EQ(100 + 15 - 2, p.CurrentRect().left);
            EXPECT_EQ(50 + 15 - 2, p.CurrentRect().top);
            EXPECT_EQ(PARTICLE_FLYING, p.GetPhase());
            EXPECT_EQ(300, p.m_nWaterLine);
            EXPECT_EQ(20, p.m_nLeftBound);
            EXPECT_EQ(220, p.m_nRightBound);
        }
    }
}

TEST_F(ParticleTest, SpawnWithoutRandomRangesOrFramesDrawsNoNumberForThem)
{
    struct SCase
    {
        const char* name;
        std::vector<int32_t> random;
        int32_t randomDX, randomDY, quantity;
    } cases[] = {
        {"no x range", {0, 1, 0, 1, 0, 1, 0}, 0, 2, 3},
        {"no y range", {0, 2, 0, 2, 0, 2, 0}, 3, 0, 3},
        {"no quantity", {0}, 3, 2, 0},
        {"negative quantity", {0}, 3, 2, -4},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Field.m_Particles.SetSize(0);
        m_Field.m_nParticlesRandomDX = c.randomDX;
        m_Field.m_nParticlesRandomDY = c.randomDY;
        m_Field.m_nParticlesQuantity = c.quantity;
        CScriptedRandom random({}, CScriptedRandom::EFFECTS);
        random.Add(c.random);
        m_Field.SpawnParticles(100, 50);
        EXPECT_TRUE(random.AllDrawn());
        EXPECT_EQ(c.quantity > 0 ? c.quantity : 0, m_Field.m_Particles.GetSize());
    }
    // A particle of one frame: frame 0, no number drawn for it.
    m_Archive.AddSolidStrip(2070, 4, 4, {0x001F});
    m_Archive.AddSolidMask(2071, 4, 4, {255});
    m_Archive.Install();
    ASSERT_EQ(S_OK, LoadSpriteResource(&m_Field.m_Particle.m_Particle, 2070));
    m_Field.m_nParticlesRandomDX = 3;
    m_Field.m_nParticlesRandomDY = 2;
    m_Field.m_nParticlesQuantity = 3;
    m_Field.m_Particles.SetSize(0);
    CScriptedRandom random({0, 2, 1, 2, 1, 2, 1}, CScriptedRandom::EFFECTS);
    m_Field.SpawnParticles(100, 50);
    EXPECT_TRUE(random.AllDrawn());
    ASSERT_EQ(3, m_Field.m_Particles.GetSize());
    EXPECT_EQ(0, m_Field.m_Particles[2].m_Particle.m_nCurFrame);
}
