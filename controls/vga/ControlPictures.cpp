/*
 * Loads, shares, drops and reloads state images, using the stored image id to tell archive
 * pictures from shared sprites. Release and restore work as a pair: both skip pictures without a
 * resource id.
 */
#include "controls/vga/ControlPictures.h"

#include "core/resources/CResourceManager.h"

namespace
{
bool LoadedById(const CStateImages& images)
{
    // Shared sprites carry a marker instead of a resource id, so they could not be found in an
    // archive again.
    return images.m_nImageId != 0 && images.m_nImageId != STATE_IMAGE_FROM_SPRITES;
}
} // namespace

HRESULT LoadPictureById(CStateImages& images, DWORD id, DWORD alphaId, const AnimParams* anim)
{
    if (id == 0)
        return S_OK;
    CResourceArchive* pArchive = g_pResourceManager ? g_pResourceManager->FindArchive(id) : nullptr;
    if (pArchive == nullptr)
        return ERR_NO_RESOURCE;
    return images.LoadFromArchive(pArchive, id, alphaId, anim, 0);
}

HRESULT SetPictureFromSprite(CStateImages& images, const CSprite* pImage, const CSprite* pAlpha,
                             const AnimParams* anim)
{
    if (pImage == nullptr)
        return S_OK;
    return images.SetFromSprites(pImage, pAlpha, anim, 0);
}

void ReleasePicturesById(std::initializer_list<CStateImages*> pictures)
{
    for (CStateImages* pImages : pictures)
    {
        if (LoadedById(*pImages))
            pImages->Unload();
    }
}

void RestorePicturesById(std::initializer_list<CStateImages*> pictures)
{
    for (CStateImages* pImages : pictures)
    {
        // Skipping loaded pictures makes a repeated restore harmless; the reload relies on the ids
        // still being there after Unload.
        if (LoadedById(*pImages) && !pImages->m_bLoaded)
            LoadPictureById(*pImages, pImages->m_nImageId, pImages->m_nAlphaId, nullptr);
    }
}
