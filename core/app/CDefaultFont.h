// The kit's font surface made on the program's kit root.
#pragma once

#include "core/graphics/CGameSurface.h"

#include "platform/kit/CKitFont.h"

class CDefaultFont : public CKitFont
{
public:
    CDefaultFont() : CKitFont(g_pGraphicsRoot) {}
};
