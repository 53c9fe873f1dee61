// The pictures of one button state: an animated image and an optional alpha image, loaded by resource
// id from an archive or shared from ready sprites, which can be dropped and loaded again later.
#pragma once

#include "core/graphics/CSprite.h"
#include "core/resources/CResourceArchive.h"

// The animation of a state's pictures ("animpar": four integers in this order).
struct AnimParams
{
    int32_t nFirstFrame;
    int32_t nStep;  // may be negative
    int32_t nSpeed; // a frame lasts speed + 1 ticks; -1 keeps the sprite's speed
    int32_t bStopAtEnd;
};

// The id of pictures shared from ready sprites.
constexpr DWORD STATE_IMAGE_FROM_SPRITES = 0xFFFFFFFF;

class CStateImages
{
public:
    BOOL m_bLoaded = FALSE; // the image holds frames
    DWORD m_nImageId = 0;
    DWORD m_nAlphaId = 0;
    COLORREF m_crColorKey = COLOR_KEY; // the key of the loaded image
    CSprite m_Image;
    CSprite m_Alpha;
    CResourceArchive* m_pArchive = nullptr;  // not owned
    const CSprite* m_pSourceImage = nullptr; // not owned
    const CSprite* m_pSourceAlpha = nullptr; // not owned

    CStateImages() = default;
    CStateImages(const CStateImages&) = delete;
    CStateImages& operator=(const CStateImages&) = delete;

    // ERR_FAILED without an archive or an image id; else the status of a failed load, or 0. With
    // BS_LOAD_ON_DEMAND in the flags only the ids are remembered. The sprites keep their animation
    // settings across the load; anim (or none: just playing) is applied afterwards.
    HRESULT LoadFromArchive(CResourceArchive* pArchive, DWORD imageId, DWORD alphaId, const AnimParams* anim,
                            DWORD flags);
    // The same with ready sprites, whose frames are shared. ERR_FAILED without an image.
    HRESULT SetFromSprites(const CSprite* pImage, const CSprite* pAlpha, const AnimParams* anim, DWORD flags);
    // The last load again, without animation record and flags.
    HRESULT Reload();
    // Lets both frame sets go, keeping the animation settings.
    void Unload();
    // Both sprites play again from frame 0.
    void Restart();
    // Draws the image's current frame at the point with the source rectangle: through the alpha image when
    // it has frames, else a blit keyed by the colour key when keyed; with the opacity when not 0.
    void Draw(CGameSurface* pSurface, int x, int y, const RECT* pSource, BOOL bColorKeyed,
              DWORD nOpacity) const;

private:
    void TakeKey();
    static void Animate(CSprite& sprite, const AnimParams* anim);
};
