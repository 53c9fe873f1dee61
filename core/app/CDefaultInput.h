// The kit's keys made on the program's kit root.
#pragma once

#include "core/graphics/CGameSurface.h"

#include "platform/kit/CKitInput.h"

class CDefaultInput : public CKitInput
{
public:
    CDefaultInput() : CKitInput(g_pGraphicsRoot) {}
};
