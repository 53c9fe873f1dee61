// The process-wide list of shared frame sets, sorted by share key. It holds no references: a set
// leaves it when its last sprite lets it go; while it keeps sets, it holds one reference on each set
// added meanwhile, so their pictures stay decoded when the screen that showed them goes. No lock: used
// under the game's frame lock.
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

    // Keeping on: sets added from now on are held by the cache too. Off: those references are let go,
    // and the sets no sprite holds any more are freed.
    void SetKeeping(bool keep);
    bool IsKeeping() const { return m_bKeeping; }

private:
    // The lower bound of the binary search: the key's place in the order.
    int32_t LowerBound(uintptr_t key) const;

    bool m_bKeeping = false;
    CDynArray<CFrameSet*> m_Kept;
};

extern CFrameSetCache g_FrameSetCache;
