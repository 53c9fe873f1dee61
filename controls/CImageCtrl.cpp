/*
 * Shows one animated picture, optionally with an alpha picture, as a window that sends no
 * notifications of its own. The creators fill the two sprites, and SizeFromPictures gives an empty
 * window rectangle their size. Each sprite has a loaded flag, which guards drawing and ticking,
 * and an id, which survives the release of the surfaces so that OnMessage can load the picture
 * again.
 */
#include "controls/CImageCtrl.h"

#include "controls/ControlSections.h"
#include "controls/ControlSprites.h"
#include "core/resources/CResourceManager.h"

#include <algorithm>

namespace
{
// Loads one picture by id from the archive: on success the flag and id are set. The load's status.
HRESULT LoadPicture(CSprite& sprite, CResourceArchive* pArchive, DWORD id, BOOL* pLoaded, DWORD* pId)
{
    HRESULT hr = LoadSpriteKeepingAnimation(sprite, pArchive, id);
    // A failed load leaves flag and id untouched, so a picture that could not be restored keeps
    // its id for a later attempt.
    if (SUCCEEDED(hr))
    {
        *pLoaded = TRUE;
        *pId = id;
    }
    return hr;
}
} // namespace

CImageCtrl::CImageCtrl() : m_bImageLoaded(FALSE), m_nImageId(0), m_bAlphaLoaded(FALSE), m_nAlphaId(0)
{
    m_bEnabled = FALSE;
}

CImageCtrl::~CImageCtrl() = default;

void CImageCtrl::SizeFromPictures()
{
    // Only a rectangle with both width and height is kept. Otherwise both are taken from the
    // image, or from the alpha picture when no image is loaded: left 5, top 5 and a picture of 40
    // by 30 give right 45, bottom 35. With neither loaded the rectangle stays as it is.
    if (m_rcWindow.left < m_rcWindow.right && m_rcWindow.top < m_rcWindow.bottom)
        return;
    const CSprite* pSized = m_bImageLoaded ? &m_Image : m_bAlphaLoaded ? &m_Alpha : nullptr;
    if (pSized == nullptr)
        return;
    SIZE size = pSized->GetSize();
    m_rcWindow.right = m_rcWindow.left + size.cx;
    m_rcWindow.bottom = m_rcWindow.top + size.cy;
}

HRESULT CImageCtrl::CreateFromIds(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD imageId,
                                  DWORD alphaId, int32_t speed)
{
    CWindow::Create(id, prc, pParent, style | WND_NOPEN);
    // A failed image does not stop the alpha picture from being tried. If both fail, the status of
    // the alpha load is the one returned.
    HRESULT hr = S_OK;
    CResourceArchive* pArchive = nullptr;
    if (g_pResourceManager != nullptr && imageId != 0)
    {
        pArchive = g_pResourceManager->FindArchive(imageId);
        HRESULT hrLoad = LoadPicture(m_Image, pArchive, imageId, &m_bImageLoaded, &m_nImageId);
        if (SUCCEEDED(hrLoad))
            m_Image.SetAnimation(1, speed, 1, 0, 0);
        else
            hr = hrLoad;
    }
    // The alpha picture is read from the image's archive when there is one. Its own id is looked
    // up only when the image gave no archive, for example with an imageId of 0.
    if (alphaId != 0 && pArchive == nullptr && g_pResourceManager != nullptr)
        pArchive = g_pResourceManager->FindArchive(alphaId);
    if (alphaId != 0 && pArchive != nullptr)
    {
        HRESULT hrLoad = LoadPicture(m_Alpha, pArchive, alphaId, &m_bAlphaLoaded, &m_nAlphaId);
        if (SUCCEEDED(hrLoad))
            m_Alpha.SetAnimation(1, speed, 1, 0, 0);
        else
            hr = hrLoad;
    }
    // Done even after a failed load, since the other picture may still supply a size.
    SizeFromPictures();
    return hr;
}

HRESULT CImageCtrl::CreateFromImages(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                     const CSprite* pImage, const CSprite* pAlpha)
{
    CWindow::Create(id, prc, pParent, style | WND_NOPEN);
    // The alpha sprite is looked at only together with an image; given alone it is ignored.
    if (pImage != nullptr)
    {
        m_Image = *pImage;
        // A sprite without frames counts as not loaded, so it is neither drawn nor ticked. The id
        // is still marked IMAGE_FROM_SPRITE, which keeps OnMessage from releasing it or looking
        // for it in an archive.
        m_bImageLoaded = m_Image.GetFrameCount() > 0;
        m_nImageId = IMAGE_FROM_SPRITE;
        if (pAlpha != nullptr)
        {
            m_Alpha = *pAlpha;
            m_bAlphaLoaded = m_Alpha.GetFrameCount() > 0;
            m_nAlphaId = IMAGE_FROM_SPRITE;
        }
    }
    SizeFromPictures();
    return S_OK;
}

HRESULT CImageCtrl::CreateFromSection(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                      const CIniSection* pSection)
{
    if (pSection == nullptr)
        return E_INVALIDARG;
    RECT rc;
    // Absent keys fall back to 0: no image, no alpha picture, speed 0.
    return CreateFromIds(id, SectionRect(*pSection, "image_rect", prc, &rc), pParent, style,
                         pSection->GetDword("image", 0), pSection->GetDword("image_a", 0),
                         pSection->GetInt("image_speed", 0));
}

// Both pictures get the same parameters so that image and alpha stay in step.
void CImageCtrl::RestartAnimations(int32_t play, int32_t speed, int32_t step, int32_t stopAtEnd)
{
    if (m_bAlphaLoaded)
        m_Alpha.SetAnimation(play, speed, step, stopAtEnd, 0);
    if (m_bImageLoaded)
        m_Image.SetAnimation(play, speed, step, stopAtEnd, 0);
}

void CImageCtrl::Draw(CGameSurface* pSurface, int x, int y, DWORD)
{
    // The alpha picture alone draws nothing, although it can give the window its size.
    if (!m_bVisible || !m_bImageLoaded)
        return;
    DrawControlSprite(m_Image, m_bAlphaLoaded ? &m_Alpha : nullptr, pSurface,
                      x + std::max<LONG>(m_rcWindow.left, 0), y + std::max<LONG>(m_rcWindow.top, 0),
                      &m_rcClip, m_bColorKeyed, m_nOpacity);
}

HRESULT CImageCtrl::Tick(DWORD)
{
    // Runs whether or not the control is visible, so a hidden picture keeps moving.
    if (m_bImageLoaded)
        m_Image.Tick();
    if (m_bAlphaLoaded)
        m_Alpha.Tick();
    return S_OK;
}

DWORD CImageCtrl::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    if (CWindow::OnMessage(msg, value, extra) == MR_HANDLED)
        return MR_HANDLED;
    if (msg == MSG_RELEASE_SURFACES)
    {
        // Sprites handed over by CreateFromImages are kept because no archive id exists to load
        // them from again. For the others the flag is cleared and the id stays, which is what the
        // restore below looks for.
        if (m_bImageLoaded && m_nImageId != IMAGE_FROM_SPRITE)
        {
            m_Image.Release(false);
            m_bImageLoaded = FALSE;
        }
        if (m_bAlphaLoaded && m_nAlphaId != IMAGE_FROM_SPRITE)
        {
            m_Alpha.Release(false);
            m_bAlphaLoaded = FALSE;
        }
    }
    else if (msg == MSG_RESTORE_SURFACES && g_pResourceManager != nullptr)
    {
        auto fromArchive = [](DWORD id) { return id != 0 && id != IMAGE_FROM_SPRITE; };
        CResourceArchive* pArchive = nullptr;
        // A picture that is still loaded is skipped, so a repeated restore message does no second
        // load.
        if (!m_bImageLoaded && fromArchive(m_nImageId))
        {
            pArchive = g_pResourceManager->FindArchive(m_nImageId);
            LoadPicture(m_Image, pArchive, m_nImageId, &m_bImageLoaded, &m_nImageId);
        }
        if (!m_bAlphaLoaded && fromArchive(m_nAlphaId))
        {
            // As at creation, the alpha picture uses the archive just found for the image. If the
            // image needed no restoring, the archive is found through the alpha id instead.
            if (pArchive == nullptr)
                pArchive = g_pResourceManager->FindArchive(m_nAlphaId);
            LoadPicture(m_Alpha, pArchive, m_nAlphaId, &m_bAlphaLoaded, &m_nAlphaId);
        }
    }
    // Reported as unhandled even when pictures were released or restored here.
    return MR_UNHANDLED;
}
