/*
 * Checks a table of desktop keys against the virtual-key codes expected for them, with 0 for a key
 * that has none.
 */
#include "platform/system/SysKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

TEST(SysKeys, DesktopKeysMapToHandheldCodes)
{
    // Both Enter keys give 0x0D, and SDLK_a, a lower-case code, must give the capital 'A'.
    const struct
    {
        SDL_Keycode sdl;
        DWORD vk;
    } cases[] = {
        {SDLK_UP, 0x26},     {SDLK_DOWN, 0x28},     {SDLK_LEFT, 0x25},      {SDLK_RIGHT, 0x27},
        {SDLK_RETURN, 0x0D}, {SDLK_KP_ENTER, 0x0D}, {SDLK_BACKSPACE, 0x08}, {SDLK_DELETE, 0x2E},
        {SDLK_INSERT, 0x2D}, {SDLK_a, 'A'},         {SDLK_z, 'Z'},          {SDLK_0, '0'},
        {SDLK_9, '9'},       {SDLK_F1, 0xC1},       {SDLK_F3, 0xC3},        {SDLK_F12, 0},
        {SDLK_CAPSLOCK, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SysVirtualKeyFromSdl(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
}
