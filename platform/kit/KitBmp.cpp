/*
 * Checks the size a BMP header claims, lets SDL parse the file, and converts the result to RGBA so
 * that one loop can pack any source depth into 5:6:5.
 */
#include "platform/ByteOrder.h"
#include "platform/kit/CKitSurface.h"
#include "platform/kit/KitDecoders.h"

#include <SDL.h>

namespace
{
// The size the header claims, checked before the loader allocates anything.
bool SizeFits(const BYTE* data, size_t size)
{
    // The height of the longer header ends at byte 22 + 4 = 26.
    if (size < 26)
        return false;
    int64_t width, height;
    // A header size of 12 marks the old form with unsigned 16-bit sides; the others hold signed
    // 32-bit ones.
    if (ReadLe32(data + 14) == 12)
    {
        width = data[18] | data[19] << 8;
        height = data[20] | data[21] << 8;
    }
    else
    {
        width = (int32_t)ReadLe32(data + 18);
        height = (int32_t)ReadLe32(data + 22);
    }
    // A negative height means rows stored top down; in 64 bits even -2^31 can be negated.
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    return width <= KIT_MAX_DIMENSION && height <= KIT_MAX_DIMENSION && width * height <= KIT_MAX_PIXELS;
}
} // namespace

HRESULT KitDecodeBmp(const BYTE* data, size_t size, DWORD /*flags*/, CKitSurface* out)
{
    if (size < 2 || data[0] != 'B' || data[1] != 'M' || size > (size_t)INT32_MAX || !SizeFits(data, size))
        return ERR_BAD_DATA;
    SDL_RWops* rw = SDL_RWFromConstMem(data, (int)size);
    if (!rw)
        return E_OUTOFMEMORY;
    // The 1 makes SDL close rw, on failure too.
    SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
    if (!loaded)
        return ERR_BAD_DATA;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba)
        return E_OUTOFMEMORY;
    HRESULT hr = out->CreateSurfaceToFill(rgba->w, rgba->h);
    if (SUCCEEDED(hr) && SDL_LockSurface(rgba) == 0)
    {
        WORD* pixels = out->Pixels();
        for (int y = 0; y < rgba->h; ++y)
        {
            // SDL's rows may be padded, so they step by pitch.
            const BYTE* p = (const BYTE*)rgba->pixels + (size_t)y * rgba->pitch;
            WORD* row = pixels + (size_t)y * rgba->w;
            // For example 255, 128, 8 gives 31, 32, 1, packed as 0xFC01.
            for (int x = 0; x < rgba->w; ++x, p += 4)
                row[x] = (WORD)((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
        }
        SDL_UnlockSurface(rgba);
    }
    else if (SUCCEEDED(hr))
    {
        out->ReleaseSurface();
        hr = ERR_BAD_DATA;
    }
    SDL_FreeSurface(rgba);
    return hr;
}
