// The picture control: one animated picture, optionally drawn through an alpha picture. It takes no
// stylus input and sends no notifications.
#pragma once

#include "core/graphics/CSprite.h"
#include "core/settings/CIniSection.h"
#include "core/window/CWindow.h"

// The id of pictures shared from ready sprites.
constexpr DWORD IMAGE_FROM_SPRITE = 0xFFFFFFFF;

class CImageCtrl : public CWindow
{
public:
    CImageCtrl();
    ~CImageCtrl() override;

    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    HRESULT Tick(DWORD flags) override;
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;

    // Picture and alpha picture by resource id (0 = none), both playing at the speed (a frame lasts
    // speed + 1 ticks; -1 keeps the sprite's). An empty rectangle takes the picture's size, else the
    // alpha's. Returns 0 or the status of the last load that failed; the control is created anyway.
    virtual HRESULT CreateFromIds(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD imageId,
                                  DWORD alphaId, int32_t speed);
    // Shares the frames and the animation of ready sprites (the alpha only with an image). Returns 0.
    virtual HRESULT CreateFromImages(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                     const CSprite* pImage, const CSprite* pAlpha);
    // "image_rect" (when no rectangle is given), "image", "image_a", "image_speed". E_INVALIDARG without
    // a section, else as CreateFromIds.
    virtual HRESULT CreateFromSection(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                      const CIniSection* pSection);

    void RestartAnimations(int32_t play, int32_t speed, int32_t step, int32_t stopAtEnd);
    // The sprites when loaded, else null.
    CSprite* GetImageSprite() { return m_bImageLoaded ? &m_Image : nullptr; }
    CSprite* GetAlphaSprite() { return m_bAlphaLoaded ? &m_Alpha : nullptr; }

    BOOL m_bImageLoaded;
    DWORD m_nImageId;
    BOOL m_bAlphaLoaded;
    DWORD m_nAlphaId;
    CSprite m_Image;
    CSprite m_Alpha;

private:
    void SizeFromPictures();
};
