/*
 * Lends out resource data by id and counts its users. A caller acquires an entry, loads its object
 * from it, settles with the outcome, and releases the entry after the object is deleted. The count
 * changes only in Settle and Release, so an Acquire without a Settle holds nothing.
 */
#include "core/sound/CSoundData.h"

#include <cstdlib>
#include <new>

CResourceCacheEntry* CSoundData::Acquire(CIdMap& cache, CResourceArchive* archive, DWORD id)
{
    if (CResourceCacheEntry* entry = cache.Lookup(id))
        return entry;
    void* bytes = nullptr;
    DWORD size = 0;
    if (!archive || !archive->ReadById(id, &bytes, &size) || !bytes)
        return nullptr;
    CResourceCacheEntry* entry = new (std::nothrow) CResourceCacheEntry{id, 0, bytes, size, 0};
    if (!entry)
        std::free(bytes);
    return entry;
}

CResourceCacheEntry* CSoundData::Settle(CIdMap& cache, CResourceCacheEntry* entry, bool loaded)
{
    if (!entry)
        return nullptr;
    bool cached = cache.Lookup(entry->m_dwId) == entry;
    if (!loaded)
    {
        // A cached entry may serve other objects, so a failed load frees only a new one.
        if (!cached)
            Free(entry);
        return nullptr;
    }
    if (!cached)
        cache.Insert(entry, entry->m_dwId);
    entry->m_nRefCount += 1;
    return entry;
}

void CSoundData::Release(CIdMap& cache, CResourceCacheEntry*& entry, bool release)
{
    if (!entry)
        return;
    entry->m_nRefCount -= 1;
    // An entry that never got into the cache (no memory for its place) is freed by its last user.
    bool cached = cache.Lookup(entry->m_dwId) == entry;
    // Two users take the count to 2; their releases bring it to 1, then 0. Without release a
    // cached entry stays at 0, ready for the next Acquire.
    if (entry->m_nRefCount <= 0 && (release || !cached))
    {
        if (cached)
            cache.Remove(entry->m_dwId, true);
        else
            Free(entry);
    }
    entry = nullptr;
}

void CSoundData::Free(CResourceCacheEntry* entry)
{
    std::free(entry->m_pData);
    delete entry;
}
