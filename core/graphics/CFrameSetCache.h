// The process-wide list of shared frame sets, sorted by share key. It holds no references: a set
// leaves it when its last sprite lets it go. No lock: used under the game's frame lock.
#pragma once

#include "core/base/CDynArray.h"

class CFrameSet;

struct CFrameSetCacheEntry
{
    uintptr_t key;
    CFrameSet* pSet;
};

class CFrameSetCache
{
public:
    CDynArray<CFrameSetCacheEntry> m_Entries; // ascending keys, no duplicates

    // The entry's index, or -1 (also for key 0).
    int32_t IndexOf(uintptr_t key) const;
    CFrameSet* Find(uintptr_t key) const;
    // Nothing when either is null or the key is present.
    void Add(CFrameSet* set, uintptr_t key);
    void Remove(uintptr_t key);
    int32_t GetCount() const { return m_Entries.GetSize(); }

private:
    // The lower bound of the binary search: the key's place in the order.
    int32_t LowerBound(uintptr_t key) const;
};

extern CFrameSetCache g_FrameSetCache;
