// The kit's display made on the program's kit root. The built-in font goes with it.
#pragma once

#include "core/graphics/CGameSurface.h"

#include "platform/kit/CKitDisplay.h"

class CDefaultDisplay : public CKitDisplay
{
public:
    CDefaultDisplay() : CKitDisplay(g_pGraphicsRoot) {}
    ~CDefaultDisplay() override;
};
