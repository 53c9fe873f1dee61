/*
 * Routes requests for a resource id to one of the registered archives. AddArchive opens a file and
 * appends its record, FindArchive picks a record by id range, and GetResource and GetResourceSize
 * forward the request to that archive. The manager owns the records, so an archive pointer it has
 * handed out is dead once its record is removed.
 */
#include "core/resources/CResourceManager.h"

#include <new>

CResourceManager* g_pResourceManager = nullptr;

CResourceManager::CResourceManager() = default;

CResourceManager::~CResourceManager()
{
    RemoveAll();
}

int CResourceManager::AddArchive(const WCHAR* path)
{
    CArchiveRecord* record = new (std::nothrow) CArchiveRecord();
    if (!record)
        return -1;
    if (!record->Open(path))
    {
        delete record;
        return -2;
    }
    int index = m_Archives.Add(record);
    // Until Add succeeds the record belongs to this method, which must delete it on failure.
    if (index < 0)
    {
        delete record;
        return -1;
    }
    return index;
}

bool CResourceManager::RemoveAt(int index)
{
    if (index < 0 || index >= m_Archives.m_nSize)
        return false;
    delete m_Archives.m_pData[index];
    m_Archives.RemoveAt(index);
    return true;
}

int CResourceManager::RemoveAll()
{
    for (CArchiveRecord* record : m_Archives)
        delete record;
    m_Archives.SetSize(0);
    return 1;
}

bool CResourceManager::RemoveByPath(const WCHAR* path)
{
    if (!path)
        return false;
    for (int i = 0; i < m_Archives.m_nSize; ++i)
    {
        // Returns after the first match, so a second record with the same path stays registered.
        if (WideCompare(m_Archives.m_pData[i]->m_sPath.GetString(), path) == 0)
            return RemoveAt(i);
    }
    return false;
}

CResourceArchive* CResourceManager::FindArchive(DWORD id)
{
    for (CArchiveRecord* record : m_Archives)
    {
        // Both ends are inclusive. With ranges 100 to 200 and 150 to 300, id 180 goes to the first
        // archive even if only the second contains it. An archive without entries has the range
        // 0xFFFFFFFF to 0, which matches no id.
        if (record->m_nMinId <= id && id <= record->m_nMaxId)
            return &record->m_Archive;
    }
    return nullptr;
}

CResourceArchive* CResourceManager::GetArchive(int index)
{
    if (index < 0 || index >= m_Archives.m_nSize)
        return nullptr;
    return &m_Archives.m_pData[index]->m_Archive;
}

bool CResourceManager::GetResource(DWORD id, void** ppData, DWORD* pSize)
{
    CResourceArchive* archive = FindArchive(id);
    return archive && archive->ReadById(id, ppData, pSize);
}

DWORD CResourceManager::GetResourceSize(DWORD id, DWORD* pPacked)
{
    CResourceArchive* archive = FindArchive(id);
    return archive ? archive->GetSizeById(id, pPacked) : 0;
}

DWORD CResourceManager::GetTotalEntryCount()
{
    DWORD total = 0;
    // An archive whose count cannot be read adds 0.
    for (CArchiveRecord* record : m_Archives)
        total += record->m_Archive.GetStoredCount();
    return total;
}
