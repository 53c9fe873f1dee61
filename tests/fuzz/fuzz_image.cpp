// Loads image data (eBM, PNG, BMP or anything else) into a game surface and into a sprite the way the
// resource manager hands it over, then draws the results with the common operations.
#include "core/graphics/CGameSurface.h"
#include "core/graphics/CSprite.h"

#include <cstdlib>
#include <cstring>

namespace
{
void* Copy(const uint8_t* data, size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (block && size)
        std::memcpy(block, data, size);
    return block;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CGameSurface screen;
    if (FAILED(screen.CreateSurface(0, 64, 48)))
        return 0;
    KitEffect fx{0x00123456, 100, 3000, {20, 20}};
    RECT into{5, 5, 50, 40};

    CGameSurface image;
    if (SUCCEEDED(image.CreateFromMemory(0, Copy(data, size), size)))
    {
        screen.Blt(-3, 5, &image, nullptr, KIT_BLT_KEYSRC | KIT_BLT_OPACITY, &fx);
        screen.AlphaBlt(10, -2, &image, nullptr, &image, nullptr, KIT_ALPHA_OPACITY, &fx);
        screen.StretchBlt(&into, &image, nullptr, KIT_BLT_KEYSRC, nullptr);
        screen.StretchBlt(&into, &image, nullptr, KIT_BLT_ROTATE, &fx);
    }

    CSprite sprite;
    if (SUCCEEDED(sprite.LoadMemory(Copy(data, size), size, 0, 0)))
    {
        sprite.SetAnimation(1, 0, 1, 0, 0);
        for (int i = 0; i < sprite.GetFrameCount() && i < 8; ++i)
        {
            sprite.Draw(&screen, -1, 3, 4, nullptr, KIT_BLT_KEYSRC, nullptr);
            sprite.Tick();
        }
    }
    return 0;
}
