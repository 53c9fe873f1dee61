/*
 * Keeps cache entries in an array sorted by id. Search serves both lookup and insertion, and
 * inserting where it points keeps the order its halving relies on. The map frees the entries still
 * in it when it is cleared or destroyed; Remove without bFree only drops the pair and leaves the
 * entry alive.
 */
#include "core/resources/CIdMap.h"

#include <cstdlib>

CIdMap::~CIdMap()
{
    RemoveAll();
}

int32_t CIdMap::Search(DWORD id, int32_t* insertAt) const
{
    int32_t lo = 0;
    int32_t hi = m_Pairs.m_nSize;
    while (lo < hi)
    {
        int32_t mid = lo + (hi - lo) / 2;
        DWORD current = m_Pairs.m_pData[mid].m_dwId;
        if (id < current)
            hi = mid;
        else if (id > current)
            lo = mid + 1;
        else
            return mid;
    }
    // lo is now the first position with a larger id: for 25 among 10, 20, 30 it is 2.
    if (insertAt != nullptr)
        *insertAt = lo;
    return -1;
}

int32_t CIdMap::FindIndex(DWORD id) const
{
    if (id == 0)
        return -1;
    return Search(id, nullptr);
}

CResourceCacheEntry* CIdMap::Lookup(DWORD id) const
{
    int32_t index = FindIndex(id);
    return index < 0 ? nullptr : m_Pairs.m_pData[index].m_pEntry;
}

void CIdMap::Insert(CResourceCacheEntry* entry, DWORD id)
{
    if (entry == nullptr || id == 0)
        return;
    int32_t at = 0;
    // The entry is not taken over when its id is present, so it still belongs to the caller.
    if (Search(id, &at) >= 0)
        return;
    m_Pairs.InsertAt(at, CIdMapPair{id, entry}, 1);
}

void CIdMap::Remove(DWORD id, bool bFree)
{
    int32_t index = FindIndex(id);
    if (index < 0)
        return;
    if (bFree)
    {
        CResourceCacheEntry* entry = m_Pairs.m_pData[index].m_pEntry;
        // m_nRefCount is not consulted: nobody may still be using the entry.
        std::free(entry->m_pData);
        delete entry;
    }
    m_Pairs.RemoveAt(index, 1);
}

void CIdMap::RemoveAll()
{
    for (int32_t i = 0; i < m_Pairs.m_nSize; ++i)
    {
        CResourceCacheEntry* entry = m_Pairs.m_pData[i].m_pEntry;
        std::free(entry->m_pData);
        delete entry;
    }
    m_Pairs.SetSize(0);
}
