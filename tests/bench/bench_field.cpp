// The bubble field's share of the game's work in the VGA build, on the default content the build made:
// one drawn frame of a full field (10 columns, 10 rows, bubbles bursting, falling and splashing) into
// a 480 x 640 back buffer, and one game tick of the field (a shot in flight and the effects).
#include "game/CBubbleField.h"
#include "game/CGunLink.h"
#include "tests/bench/BenchContent.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
// The crossbow as far as the field sees it: a score and the water strip at the bottom.
class CBenchGun : public CGunLink
{
public:
    int32_t m_nScore = 0;
    void InvalidateTrace() override {}
    int32_t GetScore() override { return m_nScore; }
    void AddScore(int32_t points) override { m_nScore += points; }
    int32_t AddTraceShots(int32_t) override { return 1; }
    RECT GetWaterRect() override { return RECT{0, 560, 480, 600}; }
};

struct SField
{
    CResourceManager resources;
    CGameSurface backBuffer;
    CBubbleField field;
    CBenchGun gun;
    bool ready = false;

    SField()
    {
        std::srand(7);
        if (!LoadBenchContent(resources, "fizzlo") ||
            FAILED(backBuffer.CreateSurface(KIT_CREATE_CLEAR, 480, 640)))
            return;
        if (FAILED(field.Init(RECT{0, 0, 480, 640}, 10, 10, nullptr)))
            return;
        field.SetGun(&gun);
        for (int i = 0; i < 10; ++i)
            field.AddRandomRow();
        ready = field.m_nTotalBubbleCount == 100;
    }
    ~SField()
    {
        g_GuiSettings.Clear();
        g_pResourceManager = nullptr;
    }

    // Keeps bubbles bursting (copies of the grid's in their burst), falling from the middle of the field
    // and splashing, as after a shot that cleared a group and dropped what hung from it.
    void KeepBusy()
    {
        if (field.m_DyingBubbles.GetSize() < 6)
            for (int32_t c = 2; c < 8; ++c)
            {
                CBubble dying(field.Cell(c, 4));
                dying.SetState(BUBSTATE_DYING);
                field.m_DyingBubbles.Add(dying);
            }
        if (field.m_FallingBubbles.GetSize() < 6)
            for (int32_t c = 1; c < 7; ++c)
            {
                CBubble falling(field.Cell(c, 6));
                falling.StartFalling();
                field.m_FallingBubbles.Add(falling);
            }
        if (field.m_Particles.GetSize() > 60)
            field.m_Particles.RemoveAt(0, field.m_Particles.GetSize() - 40);
        if (field.m_Particles.GetSize() < 20)
            field.SpawnParticles(200, 300);
    }
};

SField& Field()
{
    static SField field;
    return field;
}

// One drawn frame: background, grid, bursting and falling bubbles, then the splash particles.
void BM_FieldFrameVga(benchmark::State& state)
{
    SField& f = Field();
    if (!f.ready)
        return state.SkipWithError("content missing");
    for (auto _ : state)
    {
        f.KeepBusy();
        f.field.Draw(&f.backBuffer);
        f.field.DrawParticles(&f.backBuffer);
    }
    state.counters["particles"] = f.field.m_Particles.GetSize();
}
BENCHMARK(BM_FieldFrameVga);

// One game tick of the field: a fast shot flying up through the field at an angle (short steps and
// snap tests once it is among the bubbles), flashes and stars, and the particles moving.
void BM_FieldTickVga(benchmark::State& state)
{
    SField& f = Field();
    if (!f.ready)
        return state.SkipWithError("content missing");
    auto launch = [&] {
        CBubble shot(f.field.m_Store[1]);
        shot.MoveTo(220, 560);
        shot.SetDX(4);
        shot.SetDY(-18);
        return shot;
    };
    // The ticks until the shot would touch the field: it starts again just before.
    CBubble probe = launch();
    int32_t flight = 0;
    {
        CBubbleField& field = f.field;
        CBubble scratch = probe;
        while (flight < 200 && field.FindSnapCell(&scratch).x < 0)
        {
            scratch.Move(field.m_oFieldRect);
            ++flight;
        }
    }
    CBubble shot = launch();
    int32_t tick = 0;
    for (auto _ : state)
    {
        if (++tick >= flight - 1)
        {
            tick = 0;
            shot = launch();
        }
        f.field.StepShot(&shot);
        f.field.UpdateEffects();
        if (f.field.m_Particles.GetSize() < 20)
            f.field.SpawnParticles(200, 300);
    }
    state.counters["flight_ticks"] = flight;
}
BENCHMARK(BM_FieldTickVga);
} // namespace

BENCHMARK_MAIN();
