// The frames of one image, shared by the sprites that show it and freed with the last of them.
#pragma once

#include "core/graphics/CGameSurface.h"

class CFrameSet
{
public:
    CGameSurface* m_pSurfaces = nullptr; // m_nSlots surfaces, owned
    int32_t m_nSlots = 0;
    int32_t m_nFrames = 0; // frames loaded
    int32_t m_nRefs = 1;   // sprites sharing the set
    uintptr_t m_pKey = 0;  // share key in the cache, 0 when not shared

    CFrameSet() = default;
    ~CFrameSet();
    CFrameSet(const CFrameSet&) = delete;
    CFrameSet& operator=(const CFrameSet&) = delete;

    // Makes count empty surfaces (none for 0); false when out of memory.
    bool AllocateSlots(int32_t count);
};
