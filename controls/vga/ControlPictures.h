// The pictures of the VGA controls (tracks, thumbs, backgrounds) held as state images: loaded by resource
// id through the game's resource manager, or shared from ready sprites; dropped and loaded again with
// MSG_RELEASE_SURFACES and MSG_RESTORE_SURFACES.
#pragma once

#include "controls/CStateImages.h"

#include <initializer_list>

// Loads the picture (and its alpha picture, when alphaId is not 0) from the archive the resource
// manager finds for the id. 0 for an id of 0 (no picture); ERR_NO_RESOURCE without a manager or an
// archive for the id; else the load's status.
HRESULT LoadPictureById(CStateImages& images, DWORD id, DWORD alphaId, const AnimParams* anim);
// Shares a ready sprite (and alpha sprite); 0 for a null sprite (no picture).
HRESULT SetPictureFromSprite(CStateImages& images, const CSprite* pImage, const CSprite* pAlpha,
                             const AnimParams* anim);
// Drops the pictures that were loaded by id; shared sprites stay.
void ReleasePicturesById(std::initializer_list<CStateImages*> pictures);
// Loads again the pictures with an id that are not loaded.
void RestorePicturesById(std::initializer_list<CStateImages*> pictures);
