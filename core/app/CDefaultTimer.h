// The kit's frame timer made on the program's kit root.
#pragma once

#include "core/graphics/CGameSurface.h"

#include "platform/kit/CKitTimer.h"

class CDefaultTimer : public CKitTimer
{
public:
    CDefaultTimer() : CKitTimer(g_pGraphicsRoot) {}
};
