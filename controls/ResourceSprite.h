// A sprite of its own (frames not shared with other sprites of the same id) made from a resource of the
// game's resource manager.
#pragma once

#include "core/graphics/CSprite.h"

// Reads the resource and hands the block to the sprite's memory loader. ERR_NO_RESOURCE without a
// resource manager or when the resource cannot be read (the sprite is then left as it was), else the
// loader's status.
HRESULT LoadSpriteFromResource(CSprite& sprite, DWORD id);
