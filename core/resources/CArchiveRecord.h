// One archive registered with the resource manager, with the id range of its index.
#pragma once

#include "core/base/CWString.h"
#include "core/resources/CResourceArchive.h"

class CArchiveRecord
{
public:
    DWORD m_nMinId;
    DWORD m_nMaxId;
    CWString m_sPath;
    CResourceArchive m_Archive;

    // Empty path, closed archive, range 0 to 0.
    CArchiveRecord();
    ~CArchiveRecord();
    CArchiveRecord(const CArchiveRecord&) = delete;
    CArchiveRecord& operator=(const CArchiveRecord&) = delete;

    // Keeps the path, opens the archive and reads its id range; false when either fails.
    bool Open(const WCHAR* path);
};
