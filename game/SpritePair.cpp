/*
 * Turns layout entries into an image and mask sprite with a drawing rectangle, and draws such
 * pairs. LoadSpritePair loads both through LoadSpriteResource, which narrows failures to two
 * codes, and DrawPair skips a pair that is not fully loaded.
 */
#include "game/SpritePair.h"

#include "controls/ResourceSprite.h"
#include "core/settings/CIniSection.h"

#include <string>

HRESULT LoadSpriteResource(CSprite* sprite, DWORD id)
{
    if (!sprite)
        return ERR_FAILED;
    const HRESULT hr = LoadSpriteFromResource(*sprite, id);
    if (hr == E_OUTOFMEMORY)
        return E_OUTOFMEMORY;
    return FAILED(hr) ? ERR_FAILED : S_OK;
}

HRESULT LoadSpritePair(const CIniSection* section, const char* prefix, CSprite* image, CSprite* mask,
                       RECT* rect)
{
    if (!section)
        return ERR_FAILED;
    const std::string p = prefix;
    HRESULT hr = LoadSpriteResource(image, section->GetDword((p + "Spt").c_str(), 0));
    if (SUCCEEDED(hr))
        hr = LoadSpriteResource(mask, section->GetDword((p + "Mask").c_str(), 0));
    // Runs after a failed load too, so the rectangle is written whenever there is a section; only
    // hr tells whether the pair is usable.
    const SIZE size = image->GetSize();
    rect->left = section->GetInt((p + "X").c_str(), 0);
    rect->top = section->GetInt((p + "Y").c_str(), 0);
    rect->right = rect->left + size.cx;
    rect->bottom = rect->top + size.cy;
    return hr;
}

bool PairHasFrames(const CSprite& image, const CSprite& mask)
{
    return image.GetFrameCount() > 0 && mask.GetFrameCount() > 0;
}

void DrawPair(CKitSurface* target, const CSprite& image, const CSprite& mask, LONG x, LONG y,
              const RECT* part)
{
    if (!target || !PairHasFrames(image, mask))
        return;
    // Image and mask get the same part, so their frames must share one arrangement to line up.
    image.DrawMasked(target, -1, x, y, part, mask.GetFrameSurface(), part);
}
