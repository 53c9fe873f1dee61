/*
 * Feeds hand-made SDL events to the translator and checks the window messages that come out of the
 * queue, then checks the order and the waking of that queue. The helpers build one event each, and
 * Drain takes out what a translation queued. The queue, the event window and the stylus state
 * outlive a single call, so each test starts with a reset, and rows of the event table depend on
 * the rows before them.
 */
#include "platform/system/SysMessages.h"
#include "platform/system/SysKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{
// Takes messages until none is left, so each check sees only what was queued since the last drain.
std::vector<MSG> Drain()
{
    std::vector<MSG> out;
    MSG msg;
    while (SysPeekMessage(&msg))
        out.push_back(msg);
    return out;
}

// The event starts zeroed, so a field the helper does not set reads as 0 in the translator.
SDL_Event Window(Uint8 event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// clicks is SDL's count of quick presses: 1 for a single tap, 2 for the second press of a double
// tap.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    return e;
}

SDL_Event Motion(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
} // namespace

TEST(SysMessages, DesktopEventsBecomeWindowMessages)
{
    SysResetMessages();
    SysSetEventWindow(0x100, nullptr, false);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "a\xC3\xA9\xF0\x9F\x98\x80"); // a, e acute, one character beyond 16 bits
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    SDL_Event quit{};
    quit.type = SDL_QUIT;

    // The rows run in order against one stylus state: the first Motion comes before a press and
    // gives nothing, the one after the left press gives WM_MOUSEMOVE, and the one after the
    // release gives nothing again. The wheel row holds -120 in the high word of wParam:
    // (uint16_t)-120 is 0xFF88, shifted to 0xFF880000.
    struct
    {
        SDL_Event event;
        std::vector<MSG> expected;
    } cases[] = {
        {Window(SDL_WINDOWEVENT_FOCUS_GAINED), {{0x100, WM_ACTIVATE, WA_ACTIVE, 0}}},
        {Window(SDL_WINDOWEVENT_RESTORED), {{0x100, WM_ACTIVATE, WA_ACTIVE, 0}}},
        // A window beside the game taking the keyboard leaves it active; out of sight deactivates it.
        {Window(SDL_WINDOWEVENT_FOCUS_LOST), {}},
        {Window(SDL_WINDOWEVENT_MINIMIZED), {{0x100, WM_ACTIVATE, WA_INACTIVE, 0}}},
        {Window(SDL_WINDOWEVENT_HIDDEN), {{0x100, WM_ACTIVATE, WA_INACTIVE, 0}}},
        {Window(SDL_WINDOWEVENT_CLOSE), {{0x100, WM_SYSCOMMAND, SC_CLOSE, 0}}},
        {quit, {{0x100, WM_SYSCOMMAND, SC_CLOSE, 0}}},
        {Key(SDL_KEYDOWN, SDLK_LEFT, false), {{0x100, WM_KEYDOWN, VK_LEFT, 1}}},
        {Key(SDL_KEYDOWN, SDLK_LEFT, true), {{0x100, WM_KEYDOWN, VK_LEFT, 1 | KEY_REPEAT_BIT}}},
        {Key(SDL_KEYUP, SDLK_RETURN, false), {{0x100, WM_KEYUP, VK_RETURN, (LPARAM)0xC0000001u}}},
        {Key(SDL_KEYDOWN, SDLK_F12, false), {}}, // no such key on the handheld
        {text,
         {{0x100, WM_CHAR, u'a', 1},
          {0x100, WM_CHAR, 0xE9, 1},
          {0x100, WM_CHAR, 0xD83D, 1},
          {0x100, WM_CHAR, 0xDE00, 1}}},
        // The stylus moves only while it touches; other buttons are not the stylus.
        {Motion(5, 6), {}},
        {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 2), {}},
        {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
         {{0x100, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)}}},
        {Motion(11, 21), {{0x100, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(11, 21)}}},
        {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20, 2),
         {{0x100, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)}}},
        {Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 22), {{0x100, WM_LBUTTONUP, 0, MAKELPARAM(12, 22)}}},
        {Motion(13, 23), {}},
        {wheel, {{0x100, WM_MOUSEWHEEL, (WPARAM)((uint32_t)(uint16_t)-120 << 16), MAKELPARAM(0, 0)}}},
    };
    for (const auto& c : cases)
    {
        SysTranslateDesktopEvent(&c.event);
        std::vector<MSG> got = Drain();
        // A differing count stops the test here, since the loop below indexes both lists by the
        // size of got.
        ASSERT_EQ(got.size(), c.expected.size()) << c.event.type;
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].hwnd, c.expected[i].hwnd);
            EXPECT_EQ(got[i].message, c.expected[i].message) << c.event.type;
            EXPECT_EQ(got[i].wParam, c.expected[i].wParam) << c.event.type;
            // The lParam of the wheel message is not compared, so the point in its row is only a
            // filler.
            if (c.expected[i].message != WM_MOUSEWHEEL)
            {
                EXPECT_EQ(got[i].lParam, c.expected[i].lParam) << c.event.type;
            }
        }
    }

    // Double taps only for a window that asks for them.
    SysSetEventWindow(0x100, nullptr, true);
    // The same second press gave a plain WM_LBUTTONDOWN in the table, where the flag was false.
    SDL_Event dbl = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, 2);
    SysTranslateDesktopEvent(&dbl);
    std::vector<MSG> got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_LBUTTONDBLCLK);

    // Without an event window nothing is made.
    SysSetEventWindow(0, nullptr, false);
    SDL_Event focus = Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    SysTranslateDesktopEvent(&focus);
    EXPECT_TRUE(Drain().empty());
}

TEST(SysMessages, QuitComesAfterPendingMessagesAndPostsFromAnyThread)
{
    SysResetMessages();
    // Posted before the hundred messages, the quit must still come out after them, at index 100 of
    // 101.
    SysPostQuitMessage(1234);
    std::thread other([] {
        for (UINT i = 0; i < 100; ++i)
            SysPostMessage(7, WM_USER + i, i, 0);
    });
    other.join();
    std::vector<MSG> got = Drain();
    ASSERT_EQ(got.size(), 101u);
    for (UINT i = 0; i < 100; ++i)
        EXPECT_EQ(got[i].message, WM_USER + i);
    EXPECT_EQ(got[100].message, WM_QUIT);
    EXPECT_EQ(got[100].wParam, 1234u);
    MSG msg;
    EXPECT_FALSE(SysPeekMessage(&msg)); // the quit is delivered once

    // A waiting window thread wakes for a post from another thread.
    std::thread poster([] { SysPostMessage(7, WM_USER, 0, 0); });
    // The post may come before the wait or during it; the join then makes sure it is queued before
    // the last look.
    SysWaitMessage(10000);
    poster.join();
    EXPECT_TRUE(SysPeekMessage(&msg));
}
