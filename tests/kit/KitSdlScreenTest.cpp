/*
 * Checks how the SDL screen sizes its window, places the picture in it, maps points back to the
 * picture and decides when to draw. The geometry functions are static and are tested from tables
 * of rectangles worked out by hand, with no window. The other tests start SDL's video on the dummy
 * driver, open a hidden window with a screen on it, resize it, call Present and then look at the
 * draw counter, the filter state or the pixels read back. In those tests the video object is
 * declared before the window, so that the window is gone before the video subsystem stops.
 */
#include "platform/kit/CKitSdlScreen.h"
#include "tests/kit/ThinLines.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// One row of the window placement table: the free area, the unscaled picture size and the
// rectangle wanted. Rectangles are half-open, so right minus left is the width: 443 to 923 is 480
// pixels.
struct SRectCase
{
    const char* name;
    RECT area;
    LONG width, height;
    RECT expected;
};

// Compares edge by edge without stopping, so one failing row reports each wrong edge together with
// its name.
void ExpectRect(const RECT& got, const RECT& expected, const char* name)
{
    EXPECT_EQ(got.left, expected.left) << name;
    EXPECT_EQ(got.top, expected.top) << name;
    EXPECT_EQ(got.right, expected.right) << name;
    EXPECT_EQ(got.bottom, expected.bottom) << name;
}

// SDL's dummy video driver: real windows and renderers with no desktop, drawn in memory, so that what a
// window shows can be read back after it was presented. (The offscreen driver would do as well, but it
// loads the system's EGL library, whose allocations outlive it and fail the leak checks.)
class CMemoryVideo
{
public:
    // The variable has to be set before the subsystem starts, because SDL picks its video driver
    // during initialisation. The final 1 replaces a value already in the environment.
    CMemoryVideo()
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        m_bOk = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    // Stops the subsystem only if this object started it. SDL counts the starts, so an unmatched
    // stop could end video that someone else still uses. The variable goes last, so that a later
    // start in this process is not held to the dummy driver.
    ~CMemoryVideo()
    {
        if (m_bOk)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ::unsetenv("SDL_VIDEODRIVER");
    }
    // A copy would stop the subsystem a second time for a single start.
    CMemoryVideo(const CMemoryVideo&) = delete;
    CMemoryVideo& operator=(const CMemoryVideo&) = delete;
    bool Ok() const { return m_bOk; }

private:
    bool m_bOk = false;
};

// A hidden window in memory with a screen of width x height open on it.
struct SMemoryWindow
{
    // If the window cannot be created, Open is not called and opened keeps E_FAIL, so a test that
    // asserts on opened covers both failures. The tests set their own window sizes afterwards, so
    // the 64 x 64 here is not relied on.
    SMemoryWindow(LONG width, LONG height)
    {
        window = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        if (window)
            opened = screen.Open(window, width, height);
    }
    // The screen is closed explicitly because members are destroyed only after this body, when the
    // window would already be gone. Close also runs when Open failed or was never called.
    ~SMemoryWindow()
    {
        screen.Close();
        if (window)
            SDL_DestroyWindow(window);
    }
    SMemoryWindow(const SMemoryWindow&) = delete;
    SMemoryWindow& operator=(const SMemoryWindow&) = delete;

    SDL_Window* window = nullptr;
    CKitSdlScreen screen;
    // Starts as a failure, so that a missing window does not look like an opened screen.
    HRESULT opened = E_FAIL;
};
} // namespace

// Two regimes are covered. When the picture fits at least once, the scale is the largest whole
// number that fits both ways: an area 714 high gives 714 / 320 = 2 for QVGA, so 480 x 640, with
// its top at 30 + (714 - 640) / 2 = 67. When it does not fit, the limiting side is filled and the
// other is rounded down: 575 high gives 575 * 480 / 640 = 431 wide, and left is 1 + (1022 - 431) /
// 2 = 296.
TEST(KitSdlScreen, WindowOpensWholeAndCentredAtTheLargestIntegerScaleThatFits)
{
    const SRectCase cases[] = {
        // 1366 x 768 less a 24 px panel and a 30 px title: VGA at 1, QVGA at 2.
        {"vga small screen", {0, 30, 1366, 744}, 480, 640, {443, 67, 923, 707}},
        {"qvga small screen", {0, 30, 1366, 744}, 240, 320, {443, 67, 923, 707}},
        // 1920 x 1080: QVGA at 3 (960 px tall) only when the panel and frame leave room for it.
        {"qvga large screen", {0, 0, 1920, 1080}, 240, 320, {600, 60, 1320, 1020}},
        {"qvga large screen with frame", {0, 30, 1920, 1050}, 240, 320, {600, 60, 1320, 1020}},
        {"qvga large screen, tall panel", {0, 80, 1920, 1020}, 240, 320, {720, 230, 1200, 870}},
        {"vga large screen", {0, 0, 1920, 1080}, 480, 640, {720, 220, 1200, 860}},
        // An area that does not start at the origin (a panel on the left).
        {"offset area", {100, 50, 1100, 750}, 240, 320, {360, 80, 840, 720}},
        // Exactly one picture high: scale 1.
        {"vga exactly", {0, 0, 480, 640}, 480, 640, {0, 0, 480, 640}},
        // 1x does not fit: the largest size with the picture's shape, centred.
        // 1024 x 600 and 800 x 600 less a frame of 1, 20, 1, 5 px: 575 px high.
        {"vga netbook", {1, 20, 1023, 595}, 480, 640, {296, 20, 727, 595}},
        {"vga 800 x 600", {1, 20, 799, 595}, 480, 640, {184, 20, 615, 595}},
        {"vga one pixel short", {0, 0, 480, 639}, 480, 640, {0, 0, 479, 639}},
        {"narrow area: the width decides", {0, 0, 479, 1000}, 480, 640, {0, 181, 479, 819}},
        {"qvga below one", {0, 0, 200, 200}, 240, 320, {25, 0, 175, 200}},
        {"tiny screen", {10, 20, 400, 500}, 480, 640, {25, 20, 385, 500}},
    };
    for (const auto& c : cases)
        ExpectRect(CKitSdlScreen::FitWindow(c.area, c.width, c.height), c.expected, c.name);
}

// The frame is given as border thicknesses, not as a rectangle on the screen. It is taken off the
// usable area before the scale is chosen: 660 less 20 and 5 leaves 635, one QVGA picture high but
// not two. The result is the inner area without the frame, here with its left at 1 + (1364 - 240)
// / 2 = 563.
TEST(KitSdlScreen, WholeWindowWithItsFrameGoesInsideTheUsableScreen)
{
    struct
    {
        const char* name;
        RECT usable, frame;
        LONG width, height;
        RECT expected;
    } cases[] = {
        // 1366 x 660: two QVGA pictures fit the screen, but not with the title bar: scale 1.
        {"qvga 1366 x 660, frame", {0, 0, 1366, 660}, {1, 20, 1, 5}, 240, 320, {563, 177, 803, 497}},
        {"qvga 1366 x 660, no frame", {0, 0, 1366, 660}, {0, 0, 0, 0}, 240, 320, {443, 10, 923, 650}},
        // 1024 x 600 with a panel of 24 px at the top: below 1x.
        {"vga netbook, panel", {0, 24, 1024, 600}, {1, 20, 1, 5}, 480, 640, {305, 44, 718, 595}},
        {"vga 1366 x 768, frame", {0, 0, 1366, 768}, {4, 30, 4, 4}, 480, 640, {443, 77, 923, 717}},
        {"qvga 1920 x 1080, frame", {0, 0, 1920, 1080}, {1, 20, 1, 5}, 240, 320, {600, 67, 1320, 1027}},
    };
    for (const auto& c : cases)
    {
        RECT got = CKitSdlScreen::PlaceWindow(c.usable, c.frame, c.width, c.height);
        ExpectRect(got, c.expected, c.name);
        // Adding the borders back on each side must stay within the usable area. This holds
        // independently of the expected numbers, so a mistyped table row cannot hide a title bar
        // off the screen.
        EXPECT_GE(got.left - c.frame.left, c.usable.left) << c.name;
        EXPECT_GE(got.top - c.frame.top, c.usable.top) << c.name;
        EXPECT_LE(got.right + c.frame.right, c.usable.right) << c.name;
        EXPECT_LE(got.bottom + c.frame.bottom, c.usable.bottom) << c.name;
    }
}

// Unlike the opening size, a resized window is filled as far as the shape allows, with no whole
// scale required: 740 high gives 740 * 480 / 640 = 555 wide, and the bar on the left is (1366 -
// 555) / 2 = 405. Fractions are dropped, so 1050 high gives QVGA 787 wide, not 787.5.
TEST(KitSdlScreen, PictureKeepsItsAspectWithBarsInAResizedWindow)
{
    struct
    {
        const char* name;
        LONG outW, outH, width, height;
        RECT expected;
    } cases[] = {
        {"exact", 480, 640, 480, 640, {0, 0, 480, 640}},
        {"wide window: bars at the sides", 1366, 740, 480, 640, {405, 0, 960, 740}},
        {"tall window: bars above and below", 480, 1000, 240, 320, {0, 180, 480, 820}},
        {"maximised qvga", 1920, 1050, 240, 320, {566, 0, 1353, 1050}},
        {"shrunk below one", 200, 200, 240, 320, {25, 0, 175, 200}},
    };
    for (const auto& c : cases)
        ExpectRect(CKitSdlScreen::Letterbox(c.outW, c.outH, c.width, c.height), c.expected, c.name);
}

// A point is taken relative to the picture's corner, scaled and rounded down, not clamped: (682 -
// 405) * 480 / 555 = 239.6 gives 239. Rounding down matters left of the picture, where -1 * 480 /
// 555 = -0.86 must give -1. Rounding towards zero would turn a click in the bar into one on column
// 0.
TEST(KitSdlScreen, WindowPointsMapToThePictureItShows)
{
    struct
    {
        const char* name;
        RECT dest;
        POINT window;
        POINT expected;
    } cases[] = {
        {"scale 1", {0, 0, 480, 640}, {100, 200}, {100, 200}},
        {"last pixel at scale 1", {0, 0, 480, 640}, {479, 639}, {479, 639}},
        {"integer scale 2", {0, 0, 960, 1280}, {3, 5}, {1, 2}},
        {"bars on the left", {405, 0, 960, 740}, {405, 0}, {0, 0}},
        {"last pixel", {405, 0, 960, 740}, {959, 739}, {479, 639}},
        {"middle", {405, 0, 960, 740}, {682, 370}, {239, 320}},
        {"in the bar: outside the picture", {405, 0, 960, 740}, {404, 10}, {-1, 8}},
        {"beyond the picture", {405, 0, 960, 740}, {960, 740}, {480, 640}},
    };
    for (const auto& c : cases)
    {
        POINT got = CKitSdlScreen::OutputToPicture(c.window, c.dest, 480, 640);
        EXPECT_EQ(got.x, c.expected.x) << c.name;
        EXPECT_EQ(got.y, c.expected.y) << c.name;
    }
}

// The same mapping through a live window. At 300 x 500 the picture is shown smaller than it is, so
// neighbouring window pixels skip picture pixels: the last column gives 299 * 480 / 300 = 478, and
// 479 is not reached.
TEST(KitSdlScreen, PointsInAResizedWindowMapThroughThePictureAtItsNewSize)
{
    CMemoryVideo video;
    ASSERT_TRUE(video.Ok()) << SDL_GetError();
    SMemoryWindow w(480, 640);
    ASSERT_EQ(S_OK, w.opened) << SDL_GetError();
    std::vector<WORD> picture(480 * 640, 0x07E0);
    struct
    {
        const char* name;
        int windowW, windowH;
        POINT window, expected;
    } cases[] = {
        // 1000 x 700: the picture is 525 x 700 from x = 237.
        {"wide: first pixel", 1000, 700, {237, 0}, {0, 0}},
        {"wide: last pixel", 1000, 700, {761, 699}, {479, 639}},
        {"wide: middle", 1000, 700, {500, 350}, {240, 320}},
        {"wide: in the bar", 1000, 700, {236, 350}, {-1, 320}},
        // 300 x 500: below 1x, 300 x 400 from y = 50.
        {"small: first pixel", 300, 500, {0, 50}, {0, 0}},
        {"small: last pixel", 300, 500, {299, 449}, {478, 638}},
        {"small: below the picture", 300, 500, {150, 450}, {240, 640}},
        // Twice the picture.
        {"double", 960, 1280, {959, 1279}, {479, 639}},
    };
    // The first pass never presents, so the mapping has to follow the window's current size and
    // not the size at the last drawn frame. Otherwise clicks between a resize and the next frame
    // would land in the wrong place.
    for (bool presented : {false, true})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (presented ? ", presented" : ", before the next frame"));
            SDL_SetWindowSize(w.window, c.windowW, c.windowH);
            int gotW = 0, gotH = 0;
            SDL_GetWindowSize(w.window, &gotW, &gotH);
            // The expected points hold only for these exact sizes, so a size the driver did not
            // apply stops the test here and not with misleading coordinates.
            ASSERT_EQ(c.windowW, gotW);
            ASSERT_EQ(c.windowH, gotH);
            if (presented)
            {
                ASSERT_EQ(S_OK, w.screen.Present(picture.data(), 480, 640));
            }
            // The point is converted in place, so each round works on a copy and leaves the table
            // intact for the second pass.
            POINT p = c.window;
            w.screen.WindowToBackBuffer(&p);
            EXPECT_EQ(c.expected.x, p.x);
            EXPECT_EQ(c.expected.y, p.y);
        }
    }
}

// The result is the smallest half-open box around the differing pixels: changes at (5,1) and (2,3)
// give left 2, top 1, right 6, bottom 4. Identical pictures give an empty rectangle at the origin.
TEST(KitSdlScreen, ChangedRectangleHoldsEveryDifferingPixelAndNoMore)
{
    const LONG w = 7, h = 5;
    struct
    {
        const char* name;
        std::vector<POINT> changed;
        RECT expected;
    } cases[] = {
        {"same picture", {}, {0, 0, 0, 0}},
        {"first pixel", {{0, 0}}, {0, 0, 1, 1}},
        {"last pixel", {{6, 4}}, {6, 4, 7, 5}},
        {"one inside", {{3, 2}}, {3, 2, 4, 3}},
        {"two apart: the box around them", {{5, 1}, {2, 3}}, {2, 1, 6, 4}},
        {"rows between that did not change", {{1, 0}, {1, 4}}, {1, 0, 2, 5}},
        {"a row end to end", {{0, 2}, {6, 2}}, {0, 2, 7, 3}},
    };
    for (const auto& c : cases)
    {
        std::vector<WORD> shown(w * h), pixels(w * h);
        // Both pictures start equal and varied. The cast keeps bits 16 to 31 of the product, so
        // the values are the same whether size_t has 32 or 64 bits.
        for (size_t i = 0; i < shown.size(); ++i)
            shown[i] = pixels[i] = (WORD)(i * 2654435761u >> 16);
        // The exclusive or flips only the lowest bit of red and of blue, so the pixel differs
        // whatever it held, and by very little. Listing a point twice in a row would undo its
        // change.
        for (POINT p : c.changed)
            pixels[p.y * w + p.x] ^= 0x0801;
        ExpectRect(CKitSdlScreen::ChangedRect(shown.data(), pixels.data(), w, h), c.expected, c.name);
    }
}

// Follows the draw counter through three situations: a changed picture, an unchanged one, and a
// window that needs its picture again. Each draw must raise the counter by exactly one, and the
// Present that follows with the same picture must leave it alone.
TEST(KitSdlScreen, PictureIsDrawnWhenItChangesOrTheWindowNeedsItAndShowsTheBackBufferExactly)
{
    CMemoryVideo video;
    ASSERT_TRUE(video.Ok()) << SDL_GetError();
    SMemoryWindow w(240, 320);
    ASSERT_EQ(S_OK, w.opened) << SDL_GetError();
    // With the window at the picture's own size, each window pixel is one picture pixel and the
    // read-back can be compared directly.
    SDL_SetWindowSize(w.window, 240, 320);
    SDL_Renderer* renderer = SDL_GetRenderer(w.window);
    ASSERT_NE(nullptr, renderer);
    // What the window shows, read back as 5:6:5.
    auto shown = [&] {
        // Fails with EXPECT because ASSERT returns nothing, which a lambda that returns a vector
        // cannot do. The pitch is in bytes, two for each pixel.
        std::vector<WORD> back(240 * 320);
        EXPECT_EQ(0, SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB565, back.data(), 240 * 2));
        return back;
    };
    std::vector<WORD> picture(240 * 320);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = (WORD)(i * 2654435761u >> 16);

    ASSERT_EQ(S_OK, w.screen.Present(picture.data(), 240, 320));
    EXPECT_EQ(1u, w.screen.GetDrawnFrames());
    EXPECT_TRUE(shown() == picture);
    ASSERT_EQ(S_OK, w.screen.Present(picture.data(), 240, 320));
    EXPECT_EQ(1u, w.screen.GetDrawnFrames()) << "the same picture drawn again";

    // Changes here and there, each drawn once and shown whole.
    struct
    {
        const char* name;
        LONG left, top, right, bottom;
    } changes[] = {{"one pixel", 100, 200, 101, 201}, {"a block", 10, 20, 60, 33},
                   {"first row", 0, 0, 240, 1},       {"last column", 239, 0, 240, 320},
                   {"corner", 230, 310, 240, 320},    {"everything", 0, 0, 240, 320}};
    unsigned drawn = 1;
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.name);
        // Inverting changes each pixel in the rectangle for certain. Comparing the whole window
        // afterwards also shows that the area outside it kept its earlier content.
        for (LONG y = c.top; y < c.bottom; ++y)
            for (LONG x = c.left; x < c.right; ++x)
                picture[y * 240 + x] = (WORD)~picture[y * 240 + x];
        ASSERT_EQ(S_OK, w.screen.Present(picture.data(), 240, 320));
        EXPECT_EQ(++drawn, w.screen.GetDrawnFrames());
        EXPECT_TRUE(shown() == picture);
        ASSERT_EQ(S_OK, w.screen.Present(picture.data(), 240, 320));
        EXPECT_EQ(drawn, w.screen.GetDrawnFrames());
    }

    // The window asks for its picture again: uncovered, shown, restored; and a resize.
    for (Uint8 event : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED})
    {
        // The event must carry this window's ID to be taken as meant for it. The picture has not
        // changed, so only the event can cause the draw, and the second Present shows that one
        // event causes one draw.
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(w.window);
        e.window.event = event;
        SDL_PushEvent(&e);
        ASSERT_EQ(S_OK, w.screen.Present(picture.data(), 240, 320));
        EXPECT_EQ(++drawn, w.screen.GetDrawnFrames()) << (int)event;
        ASSERT_EQ(S_OK, w.screen.Present(picture.data(), 240, 320));
        EXPECT_EQ(drawn, w.screen.GetDrawnFrames()) << (int)event;
    }
    // A resize with the same picture must also draw.
    SDL_SetWindowSize(w.window, 480, 640);
    ASSERT_EQ(S_OK, w.screen.Present(picture.data(), 240, 320));
    EXPECT_EQ(++drawn, w.screen.GetDrawnFrames()) << "resized";
    std::vector<WORD> twice(480 * 640);
    EXPECT_EQ(0, SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB565, twice.data(), 480 * 2));
    int wrong = 0;
    // At twice the size each picture pixel covers a 2 x 2 block, so halving the coordinates finds
    // its source: window pixel (5, 3) shows picture pixel (2, 1). Mismatches are counted, giving
    // one report instead of thousands.
    for (LONG y = 0; y < 640; ++y)
        for (LONG x = 0; x < 480; ++x)
            wrong += twice[y * 480 + x] != picture[(y / 2) * 240 + x / 2];
    EXPECT_EQ(0, wrong) << "pixels of the doubled picture";
    // The test never takes events from the queue itself, so it drops here whatever its pushes and
    // resizes left behind.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Both sides must be the same whole multiple, at least 1. The rectangle's position plays no part:
// 405 to 1365 is 960, twice 480, and 1280 is twice 640. An empty rectangle would pass a bare
// remainder test, as 0 divides by 480 evenly, so it has its own row.
TEST(KitSdlScreen, OnlyWholeMultiplesOfThePictureCountAsWholeScales)
{
    struct
    {
        const char* name;
        RECT dest;
        bool whole;
    } cases[] = {
        {"1x", {0, 0, 480, 640}, true},
        {"2x with bars", {405, 0, 1365, 1280}, true},
        {"3x", {0, 0, 1440, 1920}, true},
        {"0.875x", {110, 0, 530, 560}, false},
        {"0.898x, the size the window opens at on 1024 x 600", {0, 0, 431, 574}, false},
        {"1.25x", {0, 0, 600, 800}, false},
        {"0.5x", {0, 0, 240, 320}, false},
        {"one pixel more than 1x", {0, 0, 481, 641}, false},
        {"2x wide, 1x high", {0, 0, 960, 640}, false},
        {"1x wide, 2x high", {0, 0, 480, 1280}, false},
        {"empty", {0, 0, 0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.whole, CKitSdlScreen::WholeScale(c.dest, 480, 640)) << c.name;
}

// The rows run in order on one window, so each also tests the change from the row before, and the
// last shows that filtering is switched off again. What counts is the picture's size, not the
// window's: 1200 x 1280 shows it at 960 x 1280 with bars, so it stays unfiltered.
TEST(KitSdlScreen, PictureIsFilteredAtSizesBetweenWholeMultiplesChosenAgainAtEachResize)
{
    CMemoryVideo video;
    ASSERT_TRUE(video.Ok()) << SDL_GetError();
    SMemoryWindow w(480, 640);
    ASSERT_EQ(S_OK, w.opened) << SDL_GetError();
    std::vector<WORD> picture(480 * 640, 0x001F);
    struct
    {
        const char* name;
        int windowW, windowH;
        bool filtered;
    } cases[] = {
        {"1x", 480, 640, false},
        {"0.875x (640 x 560)", 640, 560, true},
        {"2x", 960, 1280, false},
        {"1.25x", 600, 800, true},
        {"2x with bars", 1200, 1280, false},
        {"0.898x", 431, 575, true},
        {"1x with bars", 700, 640, false},
        {"0.5x", 240, 320, true},
        {"back to 1x", 480, 640, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SDL_SetWindowSize(w.window, c.windowW, c.windowH);
        ASSERT_EQ(S_OK, w.screen.Present(picture.data(), 480, 640));
        EXPECT_EQ(c.filtered, w.screen.IsFiltered());
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Shrinking by picking single pixels would drop some source rows and columns, and a line one pixel
// wide could vanish with them. The three sizes are all below 1x, the first with bars at the sides:
// 560 high gives a picture 420 wide from x = 110.
TEST(KitSdlScreen, OnePixelLinesStayVisibleAtSizesBetweenWholeMultiples)
{
    CMemoryVideo video;
    ASSERT_TRUE(video.Ok()) << SDL_GetError();
    const LONG width = 480, height = 640;
    SMemoryWindow w(width, height);
    ASSERT_EQ(S_OK, w.opened) << SDL_GetError();
    const std::vector<WORD> picture = ThinLinesPicture(width, height);
    SDL_Renderer* renderer = SDL_GetRenderer(w.window);
    ASSERT_NE(nullptr, renderer);
    struct
    {
        const char* name;
        int windowW, windowH;
    } cases[] = {{"0.875x", 640, 560}, {"0.9x", 432, 576}, {"0.6x", 288, 384}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SDL_SetWindowSize(w.window, c.windowW, c.windowH);
        ASSERT_EQ(S_OK, w.screen.Present(picture.data(), width, height));
        std::vector<WORD> out((size_t)c.windowW * c.windowH);
        ASSERT_EQ(0,
                  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB565, out.data(), c.windowW * 2));
        // Green, widened to 8 bits.
        auto shown = [&](LONG x, LONG y) { return (out[(size_t)y * c.windowW + x] >> 5 & 0x3F) << 2; };
        // The lines are looked for only inside the letterboxed picture, and an empty result means
        // that none is missing. The green value keeps its six bits at the top of the byte, so full
        // green reads as 252, not 255.
        EXPECT_EQ("", LostThinLines(shown, CKitSdlScreen::Letterbox(c.windowW, c.windowH, width, height),
                                    width, height))
            << "lines lost";
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
