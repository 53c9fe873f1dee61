/*
 * Holds the pictures of one button state and lets them be dropped and fetched again. A load or
 * share records where the pictures come from; with BS_LOAD_ON_DEMAND it fetches no frames yet, and
 * Reload does so later from the stored ids or sprite pointers. Unload drops the frames but not
 * that record. The animation settings stay in the two sprites meanwhile, which is why Reload
 * passes no animation record.
 */
#include "controls/CStateImages.h"

#include "controls/CButton.h"
#include "controls/ControlSprites.h"

void CStateImages::TakeKey()
{
    m_bLoaded = TRUE;
    if (const CGameSurface* pFrame = m_Image.GetFrameSurface())
        m_crColorKey = pFrame->GetColorKey();
}

// Without a record only the playing flag is set, so the speed and step of an earlier call stay in
// force.
void CStateImages::Animate(CSprite& sprite, const AnimParams* anim)
{
    if (anim == nullptr)
    {
        sprite.SetPlaying(1);
        return;
    }
    sprite.SetAnimation(1, anim->nSpeed, anim->nStep, anim->bStopAtEnd, 0);
    sprite.SetFrame(anim->nFirstFrame);
}

HRESULT CStateImages::LoadFromArchive(CResourceArchive* pArchive, DWORD imageId, DWORD alphaId,
                                      const AnimParams* anim, DWORD flags)
{
    if (pArchive == nullptr || imageId == 0)
        return ERR_FAILED;
    m_pArchive = pArchive;
    bool onDemand = (flags & BS_LOAD_ON_DEMAND) != 0;
    if (!onDemand)
    {
        HRESULT hr = LoadSpriteKeepingAnimation(m_Image, pArchive, imageId);
        if (FAILED(hr))
            return hr;
        TakeKey();
    }
    m_nImageId = imageId;
    Animate(m_Image, anim);
    if (alphaId == 0)
        return S_OK;
    if (!onDemand)
    {
        HRESULT hr = LoadSpriteKeepingAnimation(m_Alpha, pArchive, alphaId);
        if (FAILED(hr))
            return hr;
    }
    m_nAlphaId = alphaId;
    Animate(m_Alpha, anim);
    return S_OK;
}

HRESULT CStateImages::SetFromSprites(const CSprite* pImage, const CSprite* pAlpha, const AnimParams* anim,
                                     DWORD flags)
{
    if (pImage == nullptr)
        return ERR_FAILED;
    // Only the pointers are kept, so both sprites must still exist at a later Reload.
    m_pSourceImage = pImage;
    m_pSourceAlpha = pAlpha;
    bool onDemand = (flags & BS_LOAD_ON_DEMAND) != 0;
    if (!onDemand)
    {
        ShareSpriteKeepingAnimation(m_Image, *pImage);
        if (m_Image.GetFrameCount() > 0)
            TakeKey();
    }
    m_nImageId = STATE_IMAGE_FROM_SPRITES;
    Animate(m_Image, anim);
    if (pAlpha == nullptr)
        return S_OK;
    if (!onDemand)
        ShareSpriteKeepingAnimation(m_Alpha, *pAlpha);
    m_nAlphaId = STATE_IMAGE_FROM_SPRITES;
    Animate(m_Alpha, anim);
    return S_OK;
}

HRESULT CStateImages::Reload()
{
    // Flags of 0 make this fetch the frames even if the first call only remembered the ids. Before
    // any load the image id is 0 and the archive path returns ERR_FAILED.
    if (m_nImageId == STATE_IMAGE_FROM_SPRITES)
        return SetFromSprites(m_pSourceImage, m_pSourceAlpha, nullptr, 0);
    return LoadFromArchive(m_pArchive, m_nImageId, m_nAlphaId, nullptr, 0);
}

void CStateImages::Unload()
{
    m_Image.Release(false);
    m_Alpha.Release(false);
    m_bLoaded = FALSE;
}

void CStateImages::Restart()
{
    for (CSprite* pSprite : {&m_Image, &m_Alpha})
    {
        pSprite->SetFrame(0);
        pSprite->SetPlaying(1);
    }
}

void CStateImages::Draw(CGameSurface* pSurface, int x, int y, const RECT* pSource, BOOL bColorKeyed,
                        DWORD nOpacity) const
{
    // The frame count decides, not m_nAlphaId: an alpha picture that is remembered but has no
    // frames is left out.
    DrawControlSprite(m_Image, m_Alpha.GetFrameCount() > 0 ? &m_Alpha : nullptr, pSurface, x, y, pSource,
                      bColorKeyed, nOpacity);
}
