/*
 * Checks how CKitDisplay opens, presents its back buffer and converts stylus points, both headless
 * and in windows on SDL's dummy video driver; the last test checks the key list of CKitInput. A
 * display test first fixes its environment with ScopedEnv, then opens the display, and most go on
 * to call Flip. Environment variables and SDL's video system belong to the whole process, so a
 * test has to put back what it changed or started.
 */
#include "platform/kit/CKitDisplay.h"
#include "platform/kit/CKitInput.h"
#include "platform/system/SysAppWindow.h"
#include "platform/system/SysKeys.h"
#include "tests/support/KitPictures.h"
#include "tests/support/RegistryTestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Sets an environment variable for one scope.
class ScopedEnv
{
public:
    // The name is kept as a bare pointer, so it must outlive the object, as the string literals
    // used here do. A null value removes the variable for the scope.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        // Copied before the change below, because the text getenv points to may not survive setenv
        // or unsetenv.
        if (old)
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    // Tells a variable that was not set from one set to empty text, so the destructor restores the
    // right state.
    bool m_had = false;
    std::string m_old;
};

WORD To565(int r, int g, int b)
{
    // Drops the low bits instead of rounding: (40, 80, 200) becomes 5, 20 and 25, or 0x2A99.
    return (WORD)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

int Channel(WORD p, int shift, int mask)
{
    return (p >> shift) & mask;
}
} // namespace

TEST(KitDisplay, HeadlessBackBufferSizesAndStylus)
{
    ScopedEnv video("FIZZLO_VIDEO", "null");
    const LONG words[6] = {240, 320, 240, 320, 0, 0};
    CKitDisplay display;
    EXPECT_EQ(display.GetBackBuffer(), nullptr);
    EXPECT_EQ(display.Flip(), ERR_FAILED);
    ASSERT_EQ(display.Open(0x8020, nullptr, words), S_OK);
    EXPECT_TRUE(display.IsHeadless());
    ASSERT_NE(display.GetBackBuffer(), nullptr);
    EXPECT_EQ(display.GetBackBuffer()->GetWidth(), 480);
    EXPECT_EQ(display.GetBackBuffer()->GetHeight(), 640);
    EXPECT_EQ(display.Flip(), S_OK);
    EXPECT_EQ(display.GetCapabilities(), 0u);
    EXPECT_EQ(display.GetSurfaceStatus(), S_OK);
    // Without a window there is no scale to undo, so the point comes back as it went in.
    POINT p{17, 600};
    EXPECT_EQ(display.StylusToDisplay(&p), S_OK);
    EXPECT_EQ(p.x, 17);
    EXPECT_EQ(p.y, 600);

    const LONG qvga[6] = {240, 240, 240, 240, 0, 0};
    // Opened again with no Close between; the back buffer must take the new size.
    ASSERT_EQ(display.Open(0x20, nullptr, qvga), S_OK);
    EXPECT_EQ(display.GetBackBuffer()->GetWidth(), 240);
    EXPECT_EQ(display.GetBackBuffer()->GetHeight(), 320);
    EXPECT_EQ(display.Close(), S_OK);
    EXPECT_EQ(display.GetBackBuffer(), nullptr);
}

// A small scene drawn into the headless back buffer against an image worked out pixel by pixel.
TEST(KitDisplay, HeadlessSceneMatchesTheWorkedOutImage)
{
    ScopedEnv video("FIZZLO_VIDEO", "null");
    CKitDisplay display;
    ASSERT_EQ(display.Open(0, nullptr, nullptr), S_OK);
    CKitSurface* bb = display.GetBackBuffer();
    const int W = bb->GetWidth(), H = bb->GetHeight();

    CKitSurface sprite;
    Paint(sprite, {"KRRK", "RWWR", "RWWR", "KRRK"});
    sprite.SetColorKey(0x00FF00FF);

    // The scene: a sky, three keyed sprites (one cut by the left edge), a half-dark band, a diagonal line.
    ASSERT_EQ(bb->FillRect(nullptr, RGB(40, 80, 200)), S_OK);
    // No sprite reaches rows 100 to 109, so the band darkens sky alone. The line runs through the
    // first sprite and is drawn after it, so yellow wins there.
    const POINT at[3] = {{10, 10}, {100, 200}, {-2, 300}};
    for (POINT p : at)
        ASSERT_EQ(bb->Blt(p.x, p.y, &sprite, nullptr, KIT_BLT_KEYSRC), S_OK);
    RECT band{0, 100, W, 110};
    KitEffect half{0, 128, 0, {0, 0}};
    ASSERT_EQ(bb->FillRect(&band, RGB(0, 0, 0), KIT_FILL_OPACITY, &half), S_OK);
    ASSERT_EQ(bb->DrawLine(0, 0, 50, 50, RGB(255, 255, 0)), S_OK);
    ASSERT_EQ(display.Flip(), S_OK);

    const WORD sky = To565(40, 80, 200), red = To565(255, 0, 0), white = 0xFFFF, yellow = To565(255, 255, 0);
    // The sprite again, with '.' for its keyed corners, so the expected image does not rest on the
    // surface's own key handling.
    const char* spriteRows[4] = {".RR.", "RWWR", "RWWR", ".RR."};
    int mismatches = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            WORD want = sky;
            for (POINT p : at)
            {
                int sx = x - p.x, sy = y - p.y;
                if (sx >= 0 && sx < 4 && sy >= 0 && sy < 4 && spriteRows[sy][sx] != '.')
                    want = spriteRows[sy][sx] == 'R' ? red : white;
            }
            // Black at opacity 128 leaves 127 / 255 of each channel. The sky's 5, 20 and 25 become
            // 2.49, 9.96 and 12.45, so 2, 10 and 12.
            if (y >= 100 && y < 110)
            {
                // Halfway to black, each channel rounded.
                int r = (int)std::lround(Channel(want, 11, 31) * 127 / 255.0);
                int g = (int)std::lround(Channel(want, 5, 63) * 127 / 255.0);
                int b = (int)std::lround(Channel(want, 0, 31) * 127 / 255.0);
                want = (WORD)(r << 11 | g << 5 | b);
            }
            if (x == y && x <= 50)
                want = yellow;
            // Counts each wrong pixel but prints just the first four, so a broken scene does not
            // flood the log.
            if (PixelAt(*bb, x, y) != want && ++mismatches < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << PixelAt(*bb, x, y)
                              << " want " << want;
        }
    EXPECT_EQ(mismatches, 0);
}

TEST(KitDisplay, WindowScalesAndConvertsStylusPoints)
{
    // SDL's dummy video device: a 1024 x 768 desktop without a screen.
    ScopedEnv video("FIZZLO_VIDEO", nullptr);
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    CKitDisplay display;
    ASSERT_EQ(display.Open(0x20, nullptr, nullptr), S_OK);
    EXPECT_FALSE(display.IsHeadless());
    ASSERT_EQ(display.GetBackBuffer()->FillRect(nullptr, RGB(255, 0, 0)), S_OK);
    ASSERT_EQ(display.Flip(), S_OK);
    POINT p{11, 21}; // 240 x 320 fits twice into 1024 x 768
    // 1024 / 240 is 4.27 and 768 / 320 is 2.4, so the largest whole scale is 2. Half of 11 and 21,
    // rounded down, is 5 and 10.
    ASSERT_EQ(display.StylusToDisplay(&p), S_OK);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 10);
    // Division that cuts towards zero would turn -1 / 2 into 0, a point inside the picture.
    // Rounding down keeps it outside.
    p = POINT{-1, 0};
    ASSERT_EQ(display.StylusToDisplay(&p), S_OK);
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(display.Close(), S_OK);
}

TEST(KitDisplay, OpensOnTheApplicationsWindow)
{
    ScopedEnv video("FIZZLO_VIDEO", nullptr);
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    // The test holds SDL's video system itself, since its window has to exist before the display
    // opens and after it closes.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Window* window = SDL_CreateWindow("app", 0, 0, 100, 100, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    {
        CKitDisplay display;
        ASSERT_EQ(display.Open(0x8020, window, nullptr), S_OK);
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        EXPECT_EQ(w, 480); // 480 x 640 fits the dummy desktop once
        EXPECT_EQ(h, 640);
        EXPECT_EQ(display.Flip(), S_OK);
        EXPECT_EQ(display.Close(), S_OK);
        // A window that already has a renderer is drawn with that one.
        SDL_Renderer* own = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        // SDL allows one renderer per window, so success here also shows that Close left none of
        // the display's behind.
        ASSERT_NE(own, nullptr);
        ASSERT_EQ(display.Open(0x20, window, nullptr), S_OK);
        EXPECT_EQ(display.Flip(), S_OK);
        EXPECT_EQ(display.Close(), S_OK);
        EXPECT_EQ(SDL_GetRenderer(window), own); // still the application's
        SDL_DestroyRenderer(own);
    }
    SDL_DestroyWindow(window); // the application's window outlives the display
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(KitDisplay, WindowIsFirstShownInItsPlaceWithItsFirstPicture)
{
    // The dummy desktop is 1024 x 768: the VGA picture goes at 1x in the middle.
    ScopedEnv video("FIZZLO_VIDEO", nullptr);
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    CTempRegistryDir dir("held");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    auto shown = [](SDL_Window* sdl) { return (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0; };
    auto expectPlaced = [](SDL_Window* sdl) {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(sdl, &x, &y);
        SDL_GetWindowSize(sdl, &w, &h);
        // (1024 - 480) / 2 = 272 and (768 - 640) / 2 = 64.
        EXPECT_EQ(272, x);
        EXPECT_EQ(64, y);
        EXPECT_EQ(480, w);
        EXPECT_EQ(640, h);
    };

    // The program's window: what it was last asked to be before the picture, it is with the picture.
    const struct
    {
        const char* name;
        bool visible;
        // Sent before the display opens, while the window stays hidden whatever they ask. The last
        // request takes effect with the first Flip.
        std::vector<int> commands;
        bool shown;
    } cases[] = {
        {"made visible", true, {}, true},
        {"made visible and shown", true, {SW_SHOW}, true},
        {"made hidden, then shown", false, {SW_SHOW}, true},
        {"made hidden", false, {}, false},
        {"shown, then hidden", true, {SW_SHOW, SW_HIDE}, false},
        {"hidden, then shown", true, {SW_HIDE, SW_SHOW}, true},
    };
    ASSERT_TRUE(SysRegisterClass(u"Held WndCls", 0, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HWND window = SysCreateWindow(u"Held WndCls", u"Held", c.visible, nullptr);
        SDL_Window* sdl = static_cast<SDL_Window*>(SysGetDesktopWindow(window));
        ASSERT_NE(sdl, nullptr);
        for (int command : c.commands)
            SysShowWindow(window, command);
        EXPECT_FALSE(shown(sdl)) << "before its display opened";
        CKitDisplay display;
        ASSERT_EQ(display.Open(0x8020, sdl, nullptr), S_OK);
        EXPECT_FALSE(shown(sdl)) << "placed, before its first picture";
        ASSERT_EQ(display.Flip(), S_OK);
        EXPECT_EQ(c.shown, shown(sdl)) << "with its first picture";
        expectPlaced(sdl);
        // From then on at once.
        SysShowWindow(window, SW_HIDE);
        EXPECT_FALSE(shown(sdl)) << "hidden after";
        SysShowWindow(window, SW_SHOW);
        EXPECT_TRUE(shown(sdl)) << "shown after";
        // Closed before the window is destroyed, because the display draws on a window it does not
        // own.
        display.Close();
        SysDestroyWindow(window);
    }
    SysUnregisterClass(u"Held WndCls");
    SysResetMessages();

    // The display's own window.
    {
        CKitDisplay display;
        ASSERT_EQ(display.Open(0x8020, nullptr, nullptr), S_OK);
        SDL_Window* sdl = nullptr; // the only window there is now
        // SDL numbers windows upwards from 1 as they are made, so the id depends on how many came
        // before. The loop takes the first id that still has a window.
        for (Uint32 id = 1; !sdl && id < 1000; ++id)
            sdl = SDL_GetWindowFromID(id);
        ASSERT_NE(sdl, nullptr);
        EXPECT_FALSE(shown(sdl)) << "the display's own, before its first picture";
        ASSERT_EQ(display.Flip(), S_OK);
        EXPECT_TRUE(shown(sdl)) << "the display's own, with its first picture";
        expectPlaced(sdl);
    }
    // Drops what these windows left in SDL's shared event queue, so a later test does not receive
    // it.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(KitDisplay, MissingVideoDeviceFailsWithAHint)
{
    // Removed so that a value from the shell cannot make this a headless run, which needs no
    // driver and would succeed.
    ScopedEnv video("FIZZLO_VIDEO", nullptr);
    ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
    CKitDisplay display;
    testing::internal::CaptureStderr();
    HRESULT hr = display.Open(0x8020, nullptr, nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(display.GetBackBuffer(), nullptr);
    EXPECT_NE(err.find("FIZZLO_VIDEO=null"), std::string::npos) << err;
}

TEST(KitInput, KeyListInHandheldOrder)
{
    CKitInput input;
    ASSERT_EQ(input.Open(), S_OK);
    KitKeyList keys{};
    ASSERT_EQ(input.GetKeyList(&keys), S_OK);
    // Compared with the array below by index, so both must keep the same order: VK_RETURN belongs
    // to vkStart, and VK_APP1 to VK_APP3 to vkA, vkB and vkC.
    const DWORD want[8] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_RETURN, VK_APP1, VK_APP2, VK_APP3};
    const DWORD got[8] = {keys.vkUp,    keys.vkDown, keys.vkLeft, keys.vkRight,
                          keys.vkStart, keys.vkA,    keys.vkB,    keys.vkC};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(got[i], want[i]) << i;
    EXPECT_EQ(input.GetKeyList(nullptr), E_INVALIDARG);
    EXPECT_EQ(input.Close(), S_OK);
}
