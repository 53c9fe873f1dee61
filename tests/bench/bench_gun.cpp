// The crossbow's share of a drawn game frame in the VGA build, on the default content the build made: the
// crossbow turned anew each frame, the aim trace over a field of bubbles, the score counter rolling, and
// the whole frame (field and crossbow) into a 480 x 640 back buffer.
#include "core/resources/CResourceManager.h"
#include "core/settings/SettingsStores.h"
#include "game/CBubbleField.h"
#include "game/CBubbleGun.h"
#include "tests/bench/BenchContent.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
// A game of the VGA build as a new hard classic game starts it, with the aim trace on.
struct SGame
{
    CResourceManager resources;
    CGameSurface backBuffer;
    CBubbleField field;
    CBubbleGun gun;
    bool ready = false;

    SGame()
    {
        std::srand(7);
        if (!LoadBenchContent(resources, "fizzlo") ||
            FAILED(backBuffer.CreateSurface(KIT_CREATE_CLEAR, 480, 640)))
            return;
        const CIniSection* layout = g_GuiSettings.FindSection("main_wnd");
        const RECT area = {layout->GetInt("wndTopX", 0), layout->GetInt("wndTopY", 0),
                           layout->GetInt("wndBotX", 480), layout->GetInt("wndBotY", 640)};
        if (FAILED(field.Init(area, 5, 10, nullptr)))
            return;
        gun.Init(&field, 30, 3, 2, 2, 2);
        gun.StartLoading(TRUE);
        field.SetGun(&gun);
        for (int i = 0; i < 5; ++i)
            field.AddRandomRow();
        for (int i = 0; i < 40 && gun.GetState() != GUN_READY; ++i)
            gun.Tick();
        gun.AddTraceShots(1000000);
        ready = gun.m_Crossbow.GetFrameCount() > 0 && gun.m_SmallTrace.GetWidth() > 0;
    }
    ~SGame()
    {
        g_GuiSettings.Clear();
        g_pResourceManager = nullptr;
    }

    // A new angle every frame, sweeping to both sides, so the crossbow is turned anew each time.
    void Turn(int64_t frame) { gun.m_nAngle = (int32_t)((frame * 137) % 14000) - 7000; }
    // Points every other frame, so the counter never comes to rest.
    void Score(int64_t frame)
    {
        if (frame % 2 == 0)
            gun.AddScore(7);
    }
};

SGame& Game()
{
    static SGame game;
    return game;
}

// Runs one frame's work per iteration, given the frame's number.
template <class F>
void Frames(benchmark::State& state, F frame)
{
    SGame& g = Game();
    if (!g.ready)
        return state.SkipWithError("content missing");
    int64_t n = 0;
    for (auto _ : state)
        frame(g, ++n);
}

void BM_CrossbowTurned(benchmark::State& state)
{
    Frames(state, [](SGame& g, int64_t n) {
        g.Turn(n);
        g.gun.DrawCrossbow(&g.backBuffer);
    });
}
BENCHMARK(BM_CrossbowTurned);

void BM_CrossbowStill(benchmark::State& state)
{
    Game().gun.m_nAngle = 1500;
    Frames(state, [](SGame& g, int64_t) { g.gun.DrawCrossbow(&g.backBuffer); });
}
BENCHMARK(BM_CrossbowStill);

void BM_AimTrace(benchmark::State& state)
{
    Frames(state, [](SGame& g, int64_t n) {
        g.Turn(n);
        g.gun.DrawTrace(&g.backBuffer);
    });
}
BENCHMARK(BM_AimTrace);

void BM_ScoreCounterRolling(benchmark::State& state)
{
    Frames(state, [](SGame& g, int64_t n) {
        g.Score(n);
        g.gun.m_ScoreWheel.Draw(&g.backBuffer);
    });
}
BENCHMARK(BM_ScoreCounterRolling);

// The whole drawn game frame: the field, then the crossbow with its decor, belt, counter and trace.
void BM_GameFrameVga(benchmark::State& state)
{
    Frames(state, [](SGame& g, int64_t n) {
        g.Turn(n);
        g.Score(n);
        g.field.Draw(&g.backBuffer);
        g.gun.Draw(&g.backBuffer);
    });
}
BENCHMARK(BM_GameFrameVga);

// The parts of the frame: the field alone, and the crossbow's decor (water, washes, wheel, counter).
void BM_FieldOnly(benchmark::State& state)
{
    Frames(state, [](SGame& g, int64_t) { g.field.Draw(&g.backBuffer); });
}
BENCHMARK(BM_FieldOnly);

void BM_GunDecor(benchmark::State& state)
{
    Frames(state, [](SGame& g, int64_t n) {
        g.Score(n);
        g.gun.DrawDecor(&g.backBuffer);
    });
}
BENCHMARK(BM_GunDecor);

void BM_GunTick(benchmark::State& state)
{
    Frames(state, [](SGame& g, int64_t) {
        if (g.gun.GetState() == GUN_READY)
            g.gun.Fire();
        g.gun.Tick();
    });
}
BENCHMARK(BM_GunTick);
} // namespace

BENCHMARK_MAIN();
