// Sprite helpers shared by the controls: loading a picture by resource id without losing the animation
// the control gave it, drawing a picture the way the controls draw theirs, and the pixel test of controls
// that ignore taps on transparent pixels.
#pragma once

#include "core/graphics/CSprite.h"

// Loads the sprite from the archive (sharing a frame set already loaded for the id) and gives it back
// its animation settings and, when the new frames have it, its current frame. The load's status.
HRESULT LoadSpriteKeepingAnimation(CSprite& sprite, CResourceArchive* pArchive, DWORD id);
// Shares the source's frames, keeping the sprite's own animation settings as above.
void ShareSpriteKeepingAnimation(CSprite& sprite, const CSprite& source);

// Draws the sprite's current frame at the point with the source rectangle: through the alpha sprite when
// one is given, else a blit keyed by the colour key when keyed; with the opacity when not 0.
void DrawControlSprite(const CSprite& image, const CSprite* pAlpha, CGameSurface* pSurface, int x, int y,
                       const RECT* pSource, BOOL bColorKeyed, DWORD nOpacity);

// Whether the sprite's current frame is transparent at (x, y): the point lies inside the frame and the
// pixel there equals the key. A point outside the frame, or a sprite without frames, is not
// transparent, so nothing is ever read outside a surface.
bool IsTransparentPixel(const CSprite& sprite, int x, int y, COLORREF key);
bool IsTransparentPixel(const CKitSurface* pSurface, int x, int y, COLORREF key);
