// A sprite made from a resource of the game's resource manager, its frames shared by id: a picture that
// a sprite still holds (or that the cache keeps while the screens run) is not read and decoded again.
#pragma once

#include "core/graphics/CSprite.h"

// Shares the frames kept under the id, or reads the resource and hands the block to the sprite's memory
// loader with the id as its share key. ERR_NO_RESOURCE without a resource manager or when the resource
// cannot be read (the sprite is then left as it was), else the loader's status.
HRESULT LoadSpriteFromResource(CSprite& sprite, DWORD id);
