// Pictures of the layout shared by the crossbow and its score counter: a sprite loaded from a resource
// id, and a "pair" (an image sprite and its alpha mask sprite) with the rectangle it is drawn at.
#pragma once

#include "core/graphics/CSprite.h"
#include "platform/Types.h"

class CIniSection;
class CKitSurface;

// Loads the resource of that id from the game's archives into the sprite (no extra slots, frames shared
// by id): E_OUTOFMEMORY when its frames cannot be made for lack of memory, ERR_FAILED when no archive
// delivers it or its frames do not load otherwise.
HRESULT LoadSpriteResource(CSprite* sprite, DWORD id);

// The pair with the given prefix P in a layout section: the image id P + "Spt" and the mask id P + "Mask"
// (decimal or "0x" hexadecimal), and the rectangle at (P + "X", P + "Y") the size of the image's current
// frame (0 x 0 without one). ERR_FAILED (E_OUTOFMEMORY: for lack of memory) when either sprite does
// not load, or without a section.
HRESULT LoadSpritePair(const CIniSection* section, const char* prefix, CSprite* image, CSprite* mask,
                       RECT* rect);

// Both sprites hold frames.
bool PairHasFrames(const CSprite& image, const CSprite& mask);

// The image's current frame through the mask's current frame at (x, y), the same rectangle of both (null:
// the whole frame); nothing unless both sprites hold frames.
void DrawPair(CKitSurface* target, const CSprite& image, const CSprite& mask, LONG x, LONG y,
              const RECT* part = nullptr);
