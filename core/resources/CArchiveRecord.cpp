/*
 * Open clears the range before anything can fail, so a failed call never leaves the range of an
 * earlier archive behind.
 */
#include "core/resources/CArchiveRecord.h"

CArchiveRecord::CArchiveRecord() : m_nMinId(0), m_nMaxId(0) {}

CArchiveRecord::~CArchiveRecord() = default;

bool CArchiveRecord::Open(const WCHAR* path)
{
    m_nMinId = 0;
    m_nMaxId = 0;
    if (!path)
        return false;
    m_sPath = path;
    return m_Archive.Open(path) && m_Archive.GetIdRange(&m_nMinId, &m_nMaxId);
}
