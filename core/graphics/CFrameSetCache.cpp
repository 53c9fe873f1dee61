/*
 * Finds frame sets by share key through a binary search of a sorted array, and can hold a
 * reference on the sets added while keeping is on.
 */
#include "core/graphics/CFrameSetCache.h"

#include "core/graphics/CFrameSet.h"

CFrameSetCache g_FrameSetCache;

// An absent key gives the place to insert it, which may be GetSize(): among 10, 20 and 30, key 25
// gives 2.
int32_t CFrameSetCache::LowerBound(uintptr_t key) const
{
    int32_t lo = 0, hi = m_Entries.GetSize();
    while (lo < hi)
    {
        int32_t mid = lo + (hi - lo) / 2;
        if (key > m_Entries[mid].key)
            lo = mid + 1;
        else if (key < m_Entries[mid].key)
            hi = mid;
        else
            return mid;
    }
    return lo;
}

int32_t CFrameSetCache::IndexOf(uintptr_t key) const
{
    if (key == 0 || m_Entries.GetSize() == 0)
        return -1;
    int32_t at = LowerBound(key);
    return at < m_Entries.GetSize() && m_Entries[at].key == key ? at : -1;
}

CFrameSet* CFrameSetCache::Find(uintptr_t key) const
{
    int32_t at = IndexOf(key);
    return at < 0 ? nullptr : m_Entries[at].pSet;
}

void CFrameSetCache::Add(CFrameSet* set, uintptr_t key)
{
    if (!set || key == 0 || IndexOf(key) >= 0)
        return;
    m_Entries.InsertAt(LowerBound(key), CFrameSetCacheEntry{key, set});
    // The reference is counted only if m_Kept took the set, so SetKeeping gives back just what was
    // taken.
    if (m_bKeeping && m_Kept.Add(set) >= 0)
        ++set->m_nRefs;
}

void CFrameSetCache::SetKeeping(bool keep)
{
    m_bKeeping = keep;
    if (keep)
        return;
    for (CFrameSet* set : m_Kept)
    {
        if (--set->m_nRefs > 0)
            continue;
        // Another set may be listed under this key, and its entry must stay.
        if (Find(set->m_pKey) == set)
            Remove(set->m_pKey);
        delete set;
    }
    m_Kept.SetSize(0);
}

void CFrameSetCache::Remove(uintptr_t key)
{
    int32_t at = IndexOf(key);
    if (at >= 0)
        m_Entries.RemoveAt(at);
}
