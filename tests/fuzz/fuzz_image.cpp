// Loads image data (eBM, PNG, BMP or anything else) into a game surface the way the resource manager
// hands it over, then draws the result with the common operations.
#include "core/CGameSurface.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        return 0;
    if (size)
        std::memcpy(block, data, size);
    CGameSurface image;
    if (FAILED(image.CreateFromMemory(0, block, size)))
        return 0;

    CGameSurface screen;
    if (FAILED(screen.CreateSurface(0, 64, 48)))
        return 0;
    KitEffect fx{0x00123456, 100, 3000, {20, 20}};
    screen.Blt(-3, 5, &image, nullptr, KIT_BLT_KEYSRC | KIT_BLT_OPACITY, &fx);
    screen.AlphaBlt(10, -2, &image, nullptr, &image, nullptr, KIT_ALPHA_OPACITY, &fx);
    RECT into{5, 5, 50, 40};
    screen.StretchBlt(&into, &image, nullptr, KIT_BLT_KEYSRC, nullptr);
    screen.StretchBlt(&into, &image, nullptr, KIT_BLT_ROTATE, &fx);
    return 0;
}
