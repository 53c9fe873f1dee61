// Resource data that sound objects play in place (loaded without the copy flag), shared by id through a
// cache: every object that plays an entry holds one count of it.
#pragma once

#include "core/resources/CIdMap.h"
#include "core/resources/CResourceArchive.h"
#include "platform/Types.h"

class CSoundData
{
public:
    // The entry of the id from the cache, else the data read from the archive in a new entry that is
    // not in the cache yet. Null when it cannot be read or without memory.
    static CResourceCacheEntry* Acquire(CIdMap& cache, CResourceArchive* archive, DWORD id);
    // Ends an Acquire once the object has loaded from the entry (loaded) or not. A loaded object counts
    // one user more and puts a new entry in the cache; a new entry that nothing loaded from is freed.
    // Returns the entry when it is held, else null.
    static CResourceCacheEntry* Settle(CIdMap& cache, CResourceCacheEntry* entry, bool loaded);
    // One user less (the object that played it is gone); at none, with release, the entry leaves the
    // cache and is freed. Clears the pointer.
    static void Release(CIdMap& cache, CResourceCacheEntry*& entry, bool release);

private:
    static void Free(CResourceCacheEntry* entry);
};
