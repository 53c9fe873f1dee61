/*
 * Swaps the frames of a control's sprite without disturbing its animation, and draws and tests
 * those frames. Both loading helpers hand their work as a lambda to one template, which saves the
 * animation state first and writes it back afterwards.
 */
#include "controls/ControlSprites.h"

namespace
{
// Runs a load that resets the sprite's animation and puts the animation back afterwards.
template <class Load>
auto KeepingAnimation(CSprite& sprite, Load load)
{
    int32_t running = 0, step = 0, stop = 0, tick = 0;
    uint32_t speed = 0;
    sprite.GetAnimation(&running, &speed, &step, &stop, &tick);
    int32_t frame = sprite.m_nCurFrame;
    auto result = load();
    // This runs whatever the load returned, so the settings also survive a failed load.
    sprite.SetAnimation(running, (int32_t)speed, step, stop, tick);
    // The old frame is kept only if the new set has it: frame 5 stays 5 among 8 frames, but
    // becomes 0 among 4 or none.
    sprite.m_nCurFrame = frame >= 0 && frame < sprite.GetFrameCount() ? frame : 0;
    return result;
}
} // namespace

HRESULT LoadSpriteKeepingAnimation(CSprite& sprite, CResourceArchive* pArchive, DWORD id)
{
    return KeepingAnimation(sprite, [&] { return sprite.LoadArchive(pArchive, id); });
}

void ShareSpriteKeepingAnimation(CSprite& sprite, const CSprite& source)
{
    KeepingAnimation(sprite, [&] {
        sprite = source;
        // The template stores the result in a variable, so the lambda has to return a value.
        return 0;
    });
}

void DrawControlSprite(const CSprite& image, const CSprite* pAlpha, CGameSurface* pSurface, int x, int y,
                       const RECT* pSource, BOOL bColorKeyed, DWORD nOpacity)
{
    KitEffect effect = {0, (LONG)nOpacity, 0, {0, 0}};
    if (pAlpha != nullptr)
    {
        // The colour key plays no part here, and one source rectangle cuts both the picture and
        // its mask.
        DWORD flags = nOpacity != 0 ? KIT_ALPHA_OPACITY : 0;
        image.DrawMasked(pSurface, -1, x, y, pSource, pAlpha->GetFrameSurface(), pSource, flags,
                         flags ? &effect : nullptr);
        return;
    }
    DWORD flags = (bColorKeyed ? KIT_BLT_KEYSRC : 0) | (nOpacity != 0 ? KIT_BLT_OPACITY : 0);
    image.Draw(pSurface, -1, x, y, pSource, flags, nOpacity != 0 ? &effect : nullptr);
}

bool IsTransparentPixel(const CSprite& sprite, int x, int y, COLORREF key)
{
    return IsTransparentPixel(sprite.GetFrameSurface(), x, y, key);
}

bool IsTransparentPixel(const CKitSurface* pSurface, int x, int y, COLORREF key)
{
    if (pSurface == nullptr || !pSurface->HasPixels() || x < 0 || y < 0 || x >= pSurface->GetWidth() ||
        y >= pSurface->GetHeight())
        return false;
    return pSurface->GetPixel(x, y) == key;
}
