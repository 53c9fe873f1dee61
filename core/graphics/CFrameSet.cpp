/*
 * Owns an array of surfaces and replaces it whole on each AllocateSlots; a failed or negative
 * request leaves the set empty.
 */
#include "core/graphics/CFrameSet.h"

#include <new>

CFrameSet::~CFrameSet()
{
    delete[] m_pSurfaces;
}

bool CFrameSet::AllocateSlots(int32_t count)
{
    delete[] m_pSurfaces;
    m_pSurfaces = nullptr;
    m_nSlots = 0;
    m_nFrames = 0;
    if (count <= 0)
        return count == 0;
    m_pSurfaces = new (std::nothrow) CGameSurface[(size_t)count];
    if (!m_pSurfaces)
        return false;
    m_nSlots = count;
    return true;
}
