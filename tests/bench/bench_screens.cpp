// The moments around the frame in the VGA build, on the default content, the screens run the way the
// application runs them (draw, then tick; commands as the screens send them), each beside one SDL
// full-screen blit (480 x 640, RGB565 to RGB565) timed in the same run:
//   ScreenChange: the longest tick of a screen change (the command that builds the next screen, then
//   the frames until the screen rests): intro to main menu, main menu to new-game menu, new-game menu to
//   the game; counter blits = that tick in SDL full-screen blits (the tick alone: what the game thread
//   holds the frame lock for), frame_blits = the longest frame (drawing and tick) likewise. The
//   preloaded_ ones make the change as the game does: its pictures decoded beforehand, beside the game.
//   NewGameAgain: main menu to new-game menu a second time, after going back.
//   GameAgain: the game played again from its menu (a new game window on pictures met before).
//   CeilingDrop: the longest tick around a ceiling drop of the game (the drop, then a few frames).
//   GameFrame: one whole game frame (draw and tick) while playing; counter blits.
//   BurstFrame: the frame in which 30 bubbles start bursting and 20 falling (their copies added, then
//   the frame drawn and ticked); counter game_frames = that frame in whole game frames.
#include "core/graphics/CPictureLoader.h"
#include "core/resources/CResourceManager.h"
#include "game/CGameWnd.h"
#include "tests/bench/BenchMain.h"
#include "tests/screens/ScreenFlow.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

template <class F>
double Seconds(F&& work)
{
    auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One SDL full-screen blit between two screen-sized RGB565 surfaces: the median of a few.
double SdlBlitSeconds()
{
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 480, 640, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 480, 640, 16, SDL_PIXELFORMAT_RGB565);
    std::vector<double> times;
    if (screen && picture)
    {
        SDL_FillRect(picture, nullptr, 0x1234);
        for (int i = 0; i < 41; ++i)
            times.push_back(Seconds([&] { SDL_BlitSurface(picture, nullptr, screen, nullptr); }));
    }
    SDL_FreeSurface(screen);
    SDL_FreeSurface(picture);
    return Median(times);
}

struct SLongest
{
    double tick = 0;  // the command, or one tick of the tree (what the game thread does under the lock)
    double frame = 0; // the command, or one frame: the drawing and the tick
};

// The longest of: the command, then each frame until the state rests and a few more (a function of its
// own for profilers).
[[gnu::noinline]] SLongest LongestTick(CScreenFlow& flow, DWORD command)
{
    SLongest longest;
    longest.tick = longest.frame = Seconds([&] { flow.Send(command); });
    for (int i = 0; i < 8 || (!IsRestingState(flow.State()) && i < 400); ++i)
    {
        double draw = Seconds([&] { flow.Driver().Draw(); });
        double tick = Seconds([&] { flow.Driver().Tick(); });
        longest.tick = std::max(longest.tick, tick);
        longest.frame = std::max(longest.frame, draw + tick);
    }
    return longest;
}

// The flow up to the screen before the change: 0 intro, 1 main menu, 2 new-game menu, 3 playing.
void Reach(CScreenFlow& flow, int step)
{
    const DWORD commands[] = {CMD_INTRO_DONE, CMD_MAINMENU_NEWGAME, CMD_NEWGAME_START};
    flow.Frames(3);
    for (int i = 0; i < step; ++i)
    {
        flow.Send(commands[i]);
        flow.Frames(3);
    }
}

void ReportBlits(benchmark::State& state, const std::vector<double>& times, double blit,
                 const std::vector<double>& frames = {})
{
    double median = Median(times);
    state.counters["tick_ms"] = median * 1000;
    state.counters["sdl_blit_ms"] = blit * 1000;
    state.counters["blits"] = blit > 0 ? median / blit : 0;
    if (!frames.empty())
        state.counters["frame_blits"] = blit > 0 ? Median(frames) / blit : 0;
}

// Each iteration: a new flow, brought to the screen before the change by prepare; then the longest tick
// of the command. expect: the state the command leads to (-1: any).
void MeasureChange(benchmark::State& state, const std::function<void(CScreenFlow&)>& prepare, DWORD command,
                   int32_t expect = -1)
{
    std::vector<double> times, frames;
    for (auto _ : state)
    {
        auto flow = std::make_unique<CScreenFlow>(kVgaBuild);
        prepare(*flow);
        SLongest longest = LongestTick(*flow, command);
        if (expect >= 0 && flow->State() != expect)
        {
            state.SkipWithError("the change did not come");
            break;
        }
        state.SetIterationTime(longest.tick);
        times.push_back(longest.tick);
        frames.push_back(longest.frame);
    }
    ReportBlits(state, times, SdlBlitSeconds(), frames);
}

// preload: the changes as the game makes them, the pictures decoded beside the game from its first frames
// on and handed to the frame-set cache before the tick.
void ScreenChange(benchmark::State& state, int step, bool preload)
{
    const DWORD commands[] = {CMD_INTRO_DONE, CMD_MAINMENU_NEWGAME, CMD_NEWGAME_START};
    MeasureChange(
        state,
        [&](CScreenFlow& flow) {
            Reach(flow, step);
            if (!preload)
                return;
            CPictureLoader loader;
            loader.Start(g_pResourceManager, 0);
            loader.WaitUntilDone();
            loader.HandOver(g_FrameSetCache);
        },
        commands[step]);
}

// Main menu to new-game menu once more after going back: the pictures of both were decoded before.
void NewGameAgain(benchmark::State& state)
{
    MeasureChange(
        state,
        [](CScreenFlow& flow) {
            Reach(flow, 2);
            flow.Send(CMD_NEWGAME_BACK);
            flow.Frames(3);
        },
        CMD_MAINMENU_NEWGAME);
}

// The game played again from the game's menu: the game window is built once more on pictures met before.
void GameAgain(benchmark::State& state)
{
    MeasureChange(
        state,
        [](CScreenFlow& flow) {
            Reach(flow, 3);
            flow.Send(CMD_GAME_MENU);
            flow.Settle();
        },
        CMD_TEMPMENU_PLAYAGAIN, ST_PLAYING);
}

void CeilingDrop(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state)
    {
        auto flow = std::make_unique<CScreenFlow>(kVgaBuild);
        Reach(*flow, 3);
        CGameWnd* game = flow->Manager().m_pGameWnd;
        if (!game)
        {
            state.SkipWithError("no game");
            break;
        }
        double longest = Seconds([&] { game->m_Field.LowerCeiling(); });
        for (int i = 0; i < 4; ++i)
            longest = std::max(longest, Seconds([&] { flow->Frame(); }));
        state.SetIterationTime(longest);
        times.push_back(longest);
    }
    ReportBlits(state, times, SdlBlitSeconds());
}

// A game in play, reached once for the frame benchmarks.
struct SGame
{
    std::unique_ptr<CScreenFlow> flow;
    CGameWnd* game = nullptr;
    SGame()
    {
        std::srand(5);
        flow = std::make_unique<CScreenFlow>(kVgaBuild);
        Reach(*flow, 3);
        game = flow->Manager().m_pGameWnd;
        if (game)
            flow->Frames(30);
    }
};

SGame& Game()
{
    static SGame game;
    return game;
}

// One frame of the game with nothing bursting or falling.
double QuietFrame(SGame& g)
{
    g.game->m_Field.m_DyingBubbles.SetSize(0);
    g.game->m_Field.m_FallingBubbles.SetSize(0);
    g.game->m_Field.m_Particles.SetSize(0);
    return Seconds([&] { g.flow->Frame(); });
}

void GameFrame(benchmark::State& state)
{
    SGame& g = Game();
    if (!g.game)
        return state.SkipWithError("no game");
    std::vector<double> times;
    for (auto _ : state)
    {
        double frame = QuietFrame(g);
        state.SetIterationTime(frame);
        times.push_back(frame);
    }
    ReportBlits(state, times, SdlBlitSeconds());
}

// 30 bursting bubbles and 20 falling ones, copies of the grid's occupied cells, as after a big shot.
void Burst(CGameWnd* game)
{
    CBubbleField& field = game->m_Field;
    int32_t dying = 0, falling = 0;
    for (int32_t row = 0; row < field.m_nRows && (dying < 30 || falling < 20); ++row)
        for (int32_t col = 0; col < field.m_nCols && (dying < 30 || falling < 20); ++col)
        {
            CBubble bubble(field.Cell(col, row));
            if (bubble.GetIndex() <= 0)
                continue;
            if (dying < 30)
            {
                bubble.SetState(BUBSTATE_DYING);
                field.m_DyingBubbles.Add(bubble);
                ++dying;
            }
            else
            {
                bubble.StartFalling();
                field.m_FallingBubbles.Add(bubble);
                ++falling;
            }
        }
}

void BurstFrame(benchmark::State& state)
{
    SGame& g = Game();
    if (!g.game)
        return state.SkipWithError("no game");
    std::vector<double> bursts, quiet;
    for (auto _ : state)
    {
        quiet.push_back(QuietFrame(g));
        double frame = Seconds([&] {
            Burst(g.game);
            g.flow->Frame();
        });
        state.SetIterationTime(frame);
        bursts.push_back(frame);
    }
    double game = Median(quiet);
    state.counters["frame_ms"] = Median(bursts) * 1000;
    state.counters["game_frame_ms"] = game * 1000;
    state.counters["game_frames"] = game > 0 ? Median(bursts) / game : 0;
    state.counters["burst"] = g.game->m_Field.m_DyingBubbles.GetSize();
}
} // namespace

BENCHMARK_CAPTURE(ScreenChange, intro_to_menu, 0, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK_CAPTURE(ScreenChange, menu_to_new_game, 1, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK_CAPTURE(ScreenChange, new_game_to_game, 2, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK_CAPTURE(ScreenChange, preloaded_intro_to_menu, 0, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK_CAPTURE(ScreenChange, preloaded_menu_to_new_game, 1, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK_CAPTURE(ScreenChange, preloaded_new_game_to_game, 2, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK(NewGameAgain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(GameAgain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(CeilingDrop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(GameFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BurstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

int main(int argc, char** argv)
{
    return RunBenchmarksInTheBuild(argc, argv);
}
