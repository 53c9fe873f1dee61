// The set of open resource archives. A resource id leads to the first registered archive whose id
// range holds it; only that archive is asked. The list is built before the game thread runs and
// only read afterwards, so the manager itself has no lock (each archive has its own).
#pragma once

#include "core/base/CDynArray.h"
#include "core/resources/CArchiveRecord.h"
#include "core/resources/CResourceArchive.h"

class CResourceManager
{
public:
    CDynArray<CArchiveRecord*> m_Archives; // in the order of registration

    CResourceManager();
    virtual ~CResourceManager();
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    // Index of the new record; -1 when memory runs out, -2 when the archive does not open (no index
    // is used up then).
    int AddArchive(const WCHAR* path);
    // Closes and deletes the record at the index; later records move down by one.
    bool RemoveAt(int index);
    // Closes and deletes every record; 1.
    int RemoveAll();
    // Removes the first record registered with exactly this path.
    bool RemoveByPath(const WCHAR* path);

    // The archive of the first record whose range holds the id, or null.
    CResourceArchive* FindArchive(DWORD id);
    CResourceArchive* GetArchive(int index);
    // The unpacked resource in a new malloc block (the caller frees it) from the archive FindArchive
    // chooses; the same in and out rules as CResourceArchive::ReadById.
    bool GetResource(DWORD id, void** ppData, DWORD* pSize);
    // The unpacked size (packed size to *pPacked) in the archive FindArchive chooses, or 0.
    DWORD GetResourceSize(DWORD id, DWORD* pPacked);
    // The sum of the entry counts stored in the archive files.
    DWORD GetTotalEntryCount();
};

// The game's resource manager, set by the application at start-up.
extern CResourceManager* g_pResourceManager;
