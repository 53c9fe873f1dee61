// Sorted map from resource id to a shared cache entry of unpacked resource data.
#pragma once

#include "core/base/CDynArray.h"
#include "platform/Types.h"

// One cached resource: created with new, its data a malloc block that the entry owns.
struct CResourceCacheEntry
{
    DWORD m_dwId;
    DWORD m_dwReserved; // always 0
    void* m_pData;
    DWORD m_dwSize;
    int32_t m_nRefCount; // kept by the users
};

struct CIdMapPair
{
    DWORD m_dwId;
    CResourceCacheEntry* m_pEntry;
};

// Pairs sorted by id ascending (unsigned); no id 0, no null entry, no id twice.
class CIdMap
{
public:
    CDynArray<CIdMapPair> m_Pairs;

    CIdMap() = default;
    CIdMap(const CIdMap&) = delete;
    CIdMap& operator=(const CIdMap&) = delete;
    virtual ~CIdMap();

    // Index of the pair of the id, or -1.
    int32_t FindIndex(DWORD id) const;
    CResourceCacheEntry* Lookup(DWORD id) const;
    // Does nothing for a null entry, id 0 or an id that is present.
    void Insert(CResourceCacheEntry* entry, DWORD id);
    // Removes the pair of the id; with bFree the entry's data is freed and the entry deleted.
    void Remove(DWORD id, bool bFree);
    // Frees every entry's data, deletes every entry and releases the pair block.
    void RemoveAll();

private:
    // Index of the id, or -1 with the insertion index in *insertAt.
    int32_t Search(DWORD id, int32_t* insertAt) const;
};
