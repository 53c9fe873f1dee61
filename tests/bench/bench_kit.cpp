// The kit's pixel operations beside what a user would pick instead on the same work: SDL's surface
// blits (colour key, surface alpha, per-pixel alpha, its software renderer for turning) and pixman
// (OVER with an a8 mask on r5g6b5), plus one composed VGA frame of the game. At the end every pair's
// ratio is printed (kit time / other time: below 1 means the kit is faster).
#include "core/graphics/CGameSurface.h"
#include "core/graphics/TextDrawing.h"
#include "platform/kit/KitSpans.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int SCREEN_W = 480, SCREEN_H = 640, SPRITE = 44, TURNED = 64;

// Where the small blits land, spread over the screen.
POINT Spot(int64_t i)
{
    // The remainder by the screen size less the sprite keeps the whole sprite on screen: x is at
    // most 435, and 435 + 44 = 479. Step 5 gives 485 % 436 = 49 and 305 % 596 = 305.
    return POINT{(LONG)((i * 97) % (SCREEN_W - SPRITE)), (LONG)((i * 61) % (SCREEN_H - SPRITE))};
}

WORD Rgb565(int r, int g, int b)
{
    // The low bits are dropped, and each value must lie in 0 to 255 or it spills into its
    // neighbour. Rgb565(20, 20, 20) is 2, 5, 2 in the fields, that is 0x10A2.
    return (WORD)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// A shaded ball on magenta, with a matching 8-bit coverage.
void MakeBall(int size, std::vector<WORD>* pixels, std::vector<BYTE>* alpha)
{
    // Pixels the loop skips stay colour key magenta with coverage 0. Ball pixels never match the
    // key, since their blue is 40 and the key's is full.
    pixels->assign((size_t)size * size, 0xF81F);
    alpha->assign((size_t)size * size, 0);
    double c = size / 2.0, r = size / 2.0 - 1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Measured from the pixel's middle, so the ball is symmetric. Coverage is 255 up to
            // distance r and falls to 0 over the next pixel: at size 44, d = 21.5 gives 255 * 0.5,
            // rounded to 128.
            double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            if (d > r + 1)
                continue;
            int shade = (int)(200 - d * 4);
            (*pixels)[(size_t)y * size + x] = Rgb565(shade, shade / 3, 40);
            (*alpha)[(size_t)y * size + x] = (BYTE)std::lround(255 * std::min(1.0, r + 1 - d));
        }
}

void Fill(CKitSurface& s, int w, int h, const std::vector<WORD>& pixels)
{
    s.CreateSurface(0, w, h);
    // Copied in one run: pixels must hold w * h values, and the surface's rows must follow each
    // other without padding.
    std::copy(pixels.begin(), pixels.end(), s.Pixels());
}

// A background with some texture.
std::vector<WORD> Backdrop()
{
    std::vector<WORD> px((size_t)SCREEN_W * SCREEN_H);
    // x / 2 and y / 3 stay below 256 on this screen; x ^ y can reach 1023, so it is cut to eight
    // bits or it would run into the green field.
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            px[(size_t)y * SCREEN_W + x] = Rgb565(x / 2, y / 3, (x ^ y) & 255);
    return px;
}

// Each kit benchmark builds its own scene before its timed loop, so neither the building nor what
// another benchmark drew counts.
struct KitScene
{
    CGameSurface screen, background, ball, ballMask, turned, turnedMask;
    KitScene()
    {
        std::vector<WORD> px;
        std::vector<BYTE> a;
        Fill(background, SCREEN_W, SCREEN_H, Backdrop());
        screen.CopySurface(&background);
        MakeBall(SPRITE, &px, &a);
        Fill(ball, SPRITE, SPRITE, px);
        std::vector<WORD> mask(a.size());
        // The mask is a 16-bit picture too, with the coverage written as a grey: 128 becomes
        // 0x8410. It has to be made before the second MakeBall, which overwrites a.
        for (size_t i = 0; i < a.size(); ++i)
            mask[i] = (WORD)((a[i] >> 3) << 11 | (a[i] >> 2) << 5 | (a[i] >> 3));
        Fill(ballMask, SPRITE, SPRITE, mask);
        MakeBall(TURNED, &px, &a);
        Fill(turned, TURNED, TURNED, px);
    }
};

// SDL surfaces of the same pictures.
struct SdlScene
{
    SDL_Surface* screen;
    SDL_Surface* background;
    SDL_Surface* ball;     // RGB565 with the colour key
    SDL_Surface* ballArgb; // ARGB8888 with per-pixel alpha
    SDL_Surface* dim;      // solid RGB565 with surface alpha 128
    SdlScene()
    {
        screen = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_W, SCREEN_H, 16, SDL_PIXELFORMAT_RGB565);
        background = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_W, SCREEN_H, 16, SDL_PIXELFORMAT_RGB565);
        std::vector<WORD> bg = Backdrop();
        for (int y = 0; y < SCREEN_H; ++y)
            std::memcpy((BYTE*)background->pixels + (size_t)y * background->pitch, &bg[(size_t)y * SCREEN_W],
                        SCREEN_W * 2);
        SDL_BlitSurface(background, nullptr, screen, nullptr);
        std::vector<WORD> px;
        std::vector<BYTE> a;
        MakeBall(SPRITE, &px, &a);
        ball = SDL_CreateRGBSurfaceWithFormat(0, SPRITE, SPRITE, 16, SDL_PIXELFORMAT_RGB565);
        ballArgb = SDL_CreateRGBSurfaceWithFormat(0, SPRITE, SPRITE, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < SPRITE; ++y)
            for (int x = 0; x < SPRITE; ++x)
            {
                WORD p = px[(size_t)y * SPRITE + x];
                ((WORD*)((BYTE*)ball->pixels + (size_t)y * ball->pitch))[x] = p;
                // The 5 and 6 bit fields are shifted back to 8 bits and the coverage goes on top,
                // not multiplied in, as SDL's blend mode expects. A magenta corner becomes
                // 0x00F800F8: alpha 0, so it does not show.
                uint32_t argb = (uint32_t)a[(size_t)y * SPRITE + x] << 24 | (uint32_t)((p >> 11) << 3) << 16 |
                                (uint32_t)(((p >> 5) & 63) << 2) << 8 | (uint32_t)((p & 31) << 3);
                ((uint32_t*)((BYTE*)ballArgb->pixels + (size_t)y * ballArgb->pitch))[x] = argb;
            }
        SDL_SetColorKey(ball, SDL_TRUE, 0xF81F);
        SDL_SetSurfaceBlendMode(ballArgb, SDL_BLENDMODE_BLEND);
        dim = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_W, SCREEN_H, 16, SDL_PIXELFORMAT_RGB565);
        SDL_FillRect(dim, nullptr, 0x1082);
        SDL_SetSurfaceBlendMode(dim, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(dim, 128);
    }
    ~SdlScene()
    {
        for (SDL_Surface* s : {screen, background, ball, ballArgb, dim})
            SDL_FreeSurface(s);
    }
};

// pixman images of the same pictures.
struct PixmanScene
{
    // pixman does not copy these pixels: the images below point into the vectors, so a vector must
    // not be resized once its image exists and must outlive it. The destructor drops the images
    // before the members go.
    std::vector<WORD> screenPx, backgroundPx, ballPx;
    std::vector<BYTE> ballAlpha, ballBits;
    pixman_image_t *screen, *background, *ball, *mask, *bitMask, *turned;
    std::vector<WORD> turnedPx;
    PixmanScene()
    {
        backgroundPx = Backdrop();
        screenPx = backgroundPx;
        MakeBall(SPRITE, &ballPx, &ballAlpha);
        // The colour key as a 1-bit mask (rows padded to 32 bits).
        ballBits.assign((size_t)4 * SPRITE * 2, 0);
        // A row of 44 bits takes two 32-bit words, 8 bytes, the stride bitMask is given. Pixel x =
        // 13 sets bit 5 of byte 1, the lowest bit being the leftmost pixel.
        for (int y = 0; y < SPRITE; ++y)
            for (int x = 0; x < SPRITE; ++x)
                if (ballPx[(size_t)y * SPRITE + x] != 0xF81F)
                    ballBits[(size_t)y * 8 + x / 8] |= (BYTE)(1 << (x % 8));
        std::vector<BYTE> unused;
        MakeBall(TURNED, &turnedPx, &unused);
        screen = pixman_image_create_bits(PIXMAN_r5g6b5, SCREEN_W, SCREEN_H, (uint32_t*)screenPx.data(),
                                          SCREEN_W * 2);
        background = pixman_image_create_bits(PIXMAN_r5g6b5, SCREEN_W, SCREEN_H,
                                              (uint32_t*)backgroundPx.data(), SCREEN_W * 2);
        ball = pixman_image_create_bits(PIXMAN_r5g6b5, SPRITE, SPRITE, (uint32_t*)ballPx.data(), SPRITE * 2);
        // The stride is in bytes and pixman wants it to be a multiple of 4. One byte a pixel makes
        // that 44 here, so SPRITE has to stay a multiple of 4.
        mask = pixman_image_create_bits(PIXMAN_a8, SPRITE, SPRITE, (uint32_t*)ballAlpha.data(), SPRITE);
        bitMask = pixman_image_create_bits(PIXMAN_a1, SPRITE, SPRITE, (uint32_t*)ballBits.data(), 8);
        turned =
            pixman_image_create_bits(PIXMAN_r5g6b5, TURNED, TURNED, (uint32_t*)turnedPx.data(), TURNED * 2);
    }
    ~PixmanScene()
    {
        for (pixman_image_t* i : {screen, background, ball, mask, bitMask, turned})
            pixman_image_unref(i);
    }
};

// --- colour-key blit of a 44 x 44 sprite

void BM_KeyBlit44_Kit(benchmark::State& state)
{
    KitScene k;
    int64_t i = 0;
    for (auto _ : state)
    {
        POINT p = Spot(i++);
        k.screen.Blt(p.x, p.y, &k.ball, nullptr, KIT_BLT_KEYSRC);
    }
    state.SetItemsProcessed(state.iterations() * SPRITE * SPRITE);
}
// main pairs results by name: a rival of this one must start with BM_KeyBlit44_ and end in its own
// label.
BENCHMARK(BM_KeyBlit44_Kit);

void BM_KeyBlit44_Sdl(benchmark::State& state)
{
    SdlScene s;
    int64_t i = 0;
    for (auto _ : state)
    {
        POINT p = Spot(i++);
        // SDL writes the clipped rectangle back into at, so it is set anew for each blit.
        SDL_Rect at{p.x, p.y, SPRITE, SPRITE};
        SDL_BlitSurface(s.ball, nullptr, s.screen, &at);
    }
    state.SetItemsProcessed(state.iterations() * SPRITE * SPRITE);
}
BENCHMARK(BM_KeyBlit44_Sdl);

void BM_KeyBlit44_SdlRle(benchmark::State& state)
{
    SdlScene s;
    // SDL encodes the surface at the next blit, so the first iteration also pays for the encoding;
    // later ones can skip whole runs of key pixels.
    SDL_SetSurfaceRLE(s.ball, 1);
    int64_t i = 0;
    for (auto _ : state)
    {
        POINT p = Spot(i++);
        SDL_Rect at{p.x, p.y, SPRITE, SPRITE};
        SDL_BlitSurface(s.ball, nullptr, s.screen, &at);
    }
    state.SetItemsProcessed(state.iterations() * SPRITE * SPRITE);
}
BENCHMARK(BM_KeyBlit44_SdlRle);

void BM_KeyBlit44_Pixman(benchmark::State& state)
{
    PixmanScene px;
    int64_t i = 0;
    for (auto _ : state)
    {
        POINT p = Spot(i++);
        // pixman has no colour key, so the 1-bit mask does its work: the opaque source replaces
        // the screen where a bit is set and leaves it alone elsewhere.
        pixman_image_composite32(PIXMAN_OP_OVER, px.ball, px.bitMask, px.screen, 0, 0, 0, 0, p.x, p.y, SPRITE,
                                 SPRITE);
    }
    state.SetItemsProcessed(state.iterations() * SPRITE * SPRITE);
}
BENCHMARK(BM_KeyBlit44_Pixman);

// --- full-screen copy

void BM_ScreenBlit_Kit(benchmark::State& state)
{
    KitScene k;
    for (auto _ : state)
        k.screen.Blt(0, 0, &k.background, nullptr);
    state.SetItemsProcessed(state.iterations() * SCREEN_W * SCREEN_H);
}
BENCHMARK(BM_ScreenBlit_Kit);

void BM_ScreenBlit_Sdl(benchmark::State& state)
{
    SdlScene s;
    for (auto _ : state)
        SDL_BlitSurface(s.background, nullptr, s.screen, nullptr);
    state.SetItemsProcessed(state.iterations() * SCREEN_W * SCREEN_H);
}
BENCHMARK(BM_ScreenBlit_Sdl);

void BM_ScreenBlit_Pixman(benchmark::State& state)
{
    PixmanScene px;
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, px.background, nullptr, px.screen, 0, 0, 0, 0, 0, 0, SCREEN_W,
                                 SCREEN_H);
    state.SetItemsProcessed(state.iterations() * SCREEN_W * SCREEN_H);
}
BENCHMARK(BM_ScreenBlit_Pixman);

// --- alpha blit of a 44 x 44 sprite through an 8-bit mask

void BM_AlphaBlit44_Kit(benchmark::State& state)
{
    KitScene k;
    int64_t i = 0;
    for (auto _ : state)
    {
        POINT p = Spot(i++);
        k.screen.AlphaBlt(p.x, p.y, &k.ball, nullptr, &k.ballMask, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * SPRITE * SPRITE);
}
BENCHMARK(BM_AlphaBlit44_Kit);

void BM_AlphaBlit44_Sdl(benchmark::State& state)
{
    SdlScene s;
    int64_t i = 0;
    for (auto _ : state)
    {
        POINT p = Spot(i++);
        SDL_Rect at{p.x, p.y, SPRITE, SPRITE};
        SDL_BlitSurface(s.ballArgb, nullptr, s.screen, &at);
    }
    state.SetItemsProcessed(state.iterations() * SPRITE * SPRITE);
}
BENCHMARK(BM_AlphaBlit44_Sdl);

void BM_AlphaBlit44_Pixman(benchmark::State& state)
{
    PixmanScene px;
    int64_t i = 0;
    for (auto _ : state)
    {
        POINT p = Spot(i++);
        pixman_image_composite32(PIXMAN_OP_OVER, px.ball, px.mask, px.screen, 0, 0, 0, 0, p.x, p.y, SPRITE,
                                 SPRITE);
    }
    state.SetItemsProcessed(state.iterations() * SPRITE * SPRITE);
}
BENCHMARK(BM_AlphaBlit44_Pixman);

// --- the whole screen dimmed at opacity 128

void BM_DimScreen_Kit(benchmark::State& state)
{
    KitScene k;
    KitEffect fx{0x141414, 128, 0, {0, 0}};
    for (auto _ : state)
        k.screen.FillRect(nullptr, 0x141414, KIT_FILL_OPACITY, &fx);
    state.SetItemsProcessed(state.iterations() * SCREEN_W * SCREEN_H);
}
BENCHMARK(BM_DimScreen_Kit);

void BM_DimScreen_Sdl(benchmark::State& state)
{
    SdlScene s;
    for (auto _ : state)
        SDL_BlitSurface(s.dim, nullptr, s.screen, nullptr);
    state.SetItemsProcessed(state.iterations() * SCREEN_W * SCREEN_H);
}
BENCHMARK(BM_DimScreen_Sdl);

void BM_DimScreen_Pixman(benchmark::State& state)
{
    PixmanScene px;
    pixman_color_t color{0x1414, 0x1414, 0x1414, 0x8080}; // premultiplied
    pixman_image_t* solid = pixman_image_create_solid_fill(&color);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, px.screen, 0, 0, 0, 0, 0, 0, SCREEN_W,
                                 SCREEN_H);
    pixman_image_unref(solid);
    state.SetItemsProcessed(state.iterations() * SCREEN_W * SCREEN_H);
}
BENCHMARK(BM_DimScreen_Pixman);

// --- a 64 x 64 sprite turned by 30 degrees

void BM_Turn64_Kit(benchmark::State& state)
{
    KitScene k;
    CGameSurface target;
    // A 64 pixel square turned by any angle is at most 64 * 1.414, about 91, wide, so it fits into
    // 96.
    target.CreateSurface(0, 96, 96);
    // The angle is in hundredths of a degree, so 3000 is 30 degrees, turned about the target's
    // middle at 48, 48.
    KitEffect fx{0, 0, 3000, {48, 48}};
    for (auto _ : state)
        target.StretchBlt(nullptr, &k.turned, nullptr, KIT_BLT_ROTATE, &fx);
    state.SetItemsProcessed(state.iterations() * TURNED * TURNED);
}
BENCHMARK(BM_Turn64_Kit);

void BM_Turn64_SdlRenderer(benchmark::State& state)
{
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 96, 96, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, TURNED, TURNED, 16, SDL_PIXELFORMAT_RGB565);
    std::vector<WORD> px;
    std::vector<BYTE> a;
    MakeBall(TURNED, &px, &a);
    for (int y = 0; y < TURNED; ++y)
        std::memcpy((BYTE*)source->pixels + (size_t)y * source->pitch, &px[(size_t)y * TURNED], TURNED * 2);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    // The hint is read when a texture is made, so it has to be set before the next line.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, source);
    SDL_Rect dst{16, 16, TURNED, TURNED};
    for (auto _ : state)
        SDL_RenderCopyEx(renderer, texture, nullptr, &dst, 30.0, nullptr, SDL_FLIP_NONE);
    // Texture, then renderer, then surfaces: the renderer owns its textures and draws into target.
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(source);
    SDL_FreeSurface(target);
    state.SetItemsProcessed(state.iterations() * TURNED * TURNED);
}
BENCHMARK(BM_Turn64_SdlRenderer);

void BM_Turn64_Pixman(benchmark::State& state)
{
    PixmanScene px;
    std::vector<WORD> targetPx(96 * 96);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_r5g6b5, 96, 96, (uint32_t*)targetPx.data(), 96 * 2);
    // Destination to source: about the centre, turned back by 30 degrees.
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    // Each call is applied after the ones before: the target's middle goes to 0, 0, is turned,
    // then moves to the source's middle. Target 48, 48 reads source 32, 32, and 58, 48 reads about
    // 40.7, 27.
    pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(-48), pixman_int_to_fixed(-48));
    pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(M_PI / 6)),
                            pixman_double_to_fixed(-std::sin(M_PI / 6)));
    pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(TURNED / 2), pixman_int_to_fixed(TURNED / 2));
    pixman_image_set_transform(px.turned, &t);
    pixman_image_set_filter(px.turned, PIXMAN_FILTER_NEAREST, nullptr, 0);
    // Target pixels that map outside the source read as transparent, so OVER leaves them as they
    // are.
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, px.turned, nullptr, target, 0, 0, 0, 0, 0, 0, 96, 96);
    pixman_image_unref(target);
    state.SetItemsProcessed(state.iterations() * TURNED * TURNED);
}
BENCHMARK(BM_Turn64_Pixman);

// --- one composed VGA frame: background, 110 keyed bubbles, 20 masked sprites, the turned crossbow
// (image and mask turned, then drawn through the mask), one line of text.

void BM_ComposedFrame_Kit(benchmark::State& state)
{
    KitScene k;
    EnsureDefaultFont();
    CGameSurface rotImage, rotMask;
    // Turned about its middle, the ball stays inside the 64 x 64 square and only corners are cut,
    // so these can be smaller than the 96 used above.
    rotImage.CreateSurface(0, TURNED, TURNED);
    rotMask.CreateSurface(0, TURNED, TURNED);
    int64_t frame = 0;
    for (auto _ : state)
    {
        k.screen.Blt(0, 0, &k.background, nullptr);
        for (int i = 0; i < 110; ++i)
        {
            // Ten rows of 11, odd rows shifted by half a step. i = 21 is column 10 of row 1 and
            // lands at 440, 56, so it reaches 4 pixels past the right edge.
            int col = i % 11, row = i / 11;
            k.screen.Blt(20 + col * 40 + (row & 1) * 20, 20 + row * 36, &k.ball, nullptr, KIT_BLT_KEYSRC);
        }
        for (int i = 0; i < 20; ++i)
        {
            POINT p = Spot(i);
            k.screen.AlphaBlt(p.x, p.y, &k.ball, nullptr, &k.ballMask, nullptr);
        }
        // One degree further each frame, from -80 to 79, then round again after 160 frames, so no
        // two frames running repeat an angle.
        KitEffect fx{0, 0, (LONG)(frame++ % 160) * 100 - 8000, {TURNED / 2, TURNED / 2}};
        rotImage.StretchBlt(nullptr, &k.turned, nullptr, KIT_BLT_ROTATE, &fx);
        RECT all{0, 0, TURNED, TURNED};
        // A turned square leaves parts of the target uncovered; without this fill the mask would
        // keep coverage there from the angle before.
        rotMask.FillRect(&all, 0);
        rotMask.StretchBlt(nullptr, &k.turned, nullptr, KIT_BLT_ROTATE, &fx);
        k.screen.AlphaBlt(208, 560, &rotImage, nullptr, &rotMask, nullptr);
        DrawTextDefault(&k.screen, 240, 4, u"Score 0012345   Level 7   Shots 12", 0xFFFFFF, KIT_TEXT_CENTER,
                        nullptr, 0, nullptr);
        benchmark::DoNotOptimize(k.screen.Pixels());
    }
    ReleaseBuiltinFont();
}
BENCHMARK(BM_ComposedFrame_Kit)->Unit(benchmark::kMicrosecond);

// Collects each benchmark's median (or its only run) for the ratio table.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    // Seconds per iteration, keyed by benchmark name without any aggregate suffix.
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
        {
            std::string name = r.benchmark_name();
            if (r.run_type == Run::RT_Aggregate)
            {
                if (r.aggregate_name != "median")
                    continue;
                // The library appends the aggregate's name: BM_Turn64_Kit_median is stored as
                // BM_Turn64_Kit, over the single run noted earlier.
                name = name.substr(0, name.rfind('_'));
            }
            else if (times.count(name))
                continue; // with repetitions the median comes later
            // The time is in the run's own unit, and BM_ComposedFrame_Kit uses microseconds where
            // the others use nanoseconds; dividing by the units in a second makes them comparable:
            // 500 us becomes 0.0005.
            times[name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
    }
};
} // namespace

// --narrow measures the kit with the loops of 8 pixels that every processor has.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has taken its own flags out of argv, so what is left can be searched. The switch
    // has to come before the benchmarks run.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--narrow")
            KitSpan::UseWideLoops(false);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nKit time / other time (below 1: the kit is faster):\n");
    for (const auto& [name, t] : reporter.times)
    {
        size_t at = name.rfind("_Kit");
        if (at == std::string::npos)
            continue;
        // The underscore stays in the prefix: BM_KeyBlit44_Kit gives BM_KeyBlit44_, which also
        // starts BM_KeyBlit44_SdlRle. The line then names KeyBlit44 and SdlRle, and a kit time of
        // 1 us against 2 us shows as 0.50.
        std::string op = name.substr(0, at + 1);
        for (const auto& [other, u] : reporter.times)
            if (other.rfind(op, 0) == 0 && other != name)
                std::printf("  %-24s vs %-16s %6.2f  (%.3g us vs %.3g us)\n",
                            op.substr(3, op.size() - 4).c_str(), other.substr(op.size()).c_str(), t / u,
                            t * 1e6, u * 1e6);
        // The composed frame has no rival, so it is held against a fixed goal instead.
        if (op == "BM_ComposedFrame_")
            std::printf("  %-24s %.3g us a frame (goal: under 1000 us)\n", "ComposedFrame", t * 1e6);
    }
    benchmark::Shutdown();
    return 0;
}
