/*
 * Turns an SDL key code into the handheld's virtual key: letters and digits by their distance from
 * the first of their run, other keys by a search through a short table, and 0 for what is in
 * neither.
 */
#include "platform/system/SysKeys.h"

#include <SDL.h>

namespace
{
struct KeyPair
{
    SDL_Keycode sdl;
    DWORD vk;
};

const KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB},      {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT},   {SDLK_RSHIFT, VK_SHIFT}, {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL},
    {SDLK_ESCAPE, VK_ESCAPE},  {SDLK_SPACE, VK_SPACE},  {SDLK_LEFT, VK_LEFT},     {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},    {SDLK_DOWN, VK_DOWN},    {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE},
    {SDLK_F1, VK_APP1},        {SDLK_F2, VK_APP2},      {SDLK_F3, VK_APP3},       {SDLK_F4, VK_APP4},
};
} // namespace

DWORD SysVirtualKeyFromSdl(int32_t sdlKey)
{
    // SDL names letter keys by their lower-case character, so 'c' gives 0x41 + 2 = 0x43.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return VK_A + (DWORD)(sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return VK_0 + (DWORD)(sdlKey - SDLK_0);
    for (const KeyPair& k : kKeys)
        if (k.sdl == sdlKey)
            return k.vk;
    return 0;
}
