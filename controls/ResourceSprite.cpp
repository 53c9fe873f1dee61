/*
 * Fills a sprite from frames already shared under the id if it can, otherwise from the resource's
 * bytes.
 */
#include "controls/ResourceSprite.h"

#include "core/resources/CResourceManager.h"

HRESULT LoadSpriteFromResource(CSprite& sprite, DWORD id)
{
    // Id 0 skips the shared lookup.
    if (id != 0 && SUCCEEDED(sprite.Share(id)))
        return S_OK;
    void* pData = nullptr;
    DWORD size = 0;
    if (g_pResourceManager == nullptr || !g_pResourceManager->GetResource(id, &pData, &size) ||
        pData == nullptr)
        return ERR_NO_RESOURCE;
    return sprite.LoadMemory(pData, size, 0, id);
}
