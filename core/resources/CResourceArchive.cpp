/*
 * Reads one archive file. Open loads the numeric part of the index into memory, a lookup turns an
 * id or a name into an index position, and ReadEntry fetches the packed bytes for that position
 * and unpacks them. Ids are searched in the loaded index, whereas names are read from the file
 * entry by entry. Entry and name reads call Seek and then ReadRetry, which share m_dwPosition so
 * that a read can resume after the file has been reopened. Operations call one another while
 * holding m_Lock, so it has to be re-entrant.
 */
#include "core/resources/CResourceArchive.h"
#include "core/resources/DeviceProbe.h"
#include "core/resources/ZlibUnpack.h"
#include "platform/ByteOrder.h"

#include "platform/system/SysFatal.h"
#include "platform/system/SysTime.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
typedef std::lock_guard<std::recursive_mutex> CLock;

// Compares at most n characters of a text with a stored UTF-16LE field of n characters, stopping
// after a terminator, as the wide strncmp does.
bool FieldEquals(const WCHAR* text, const BYTE* field, DWORD n)
{
    for (DWORD i = 0; i < n; ++i)
    {
        WCHAR c = (WCHAR)ReadLe16(field + 2 * i);
        // A text shorter than the field stops the loop at its own terminator, either by differing
        // here or by matching below, so nothing past its end is read.
        if (text[i] != c)
            return false;
        if (c == 0)
            return true;
    }
    return true;
}
} // namespace

CResourceArchive::CResourceArchive()
    : m_pIndex(nullptr), m_hFile(SYSFILE_INVALID), m_dwPosition(0), m_bOpen(false), m_nCount(0)
{
}

CResourceArchive::CResourceArchive(const WCHAR* path) : CResourceArchive()
{
    // The result is dropped here; IsOpen tells whether it worked.
    Open(path);
}

CResourceArchive::~CResourceArchive()
{
    Close();
}

bool CResourceArchive::Open(const WCHAR* path)
{
    CLock lock(m_Lock);
    // An open archive keeps its present file even when another path is passed; Close has to come
    // first.
    if (m_bOpen)
        return true;
    const WCHAR* openPath = path ? path : m_sPath.GetString();
    if (openPath[0] == 0)
        return false;
    m_hFile = SysFileOpen(openPath, SYSFILE_READ);
    if (m_hFile == SYSFILE_INVALID)
        return false;
    if (!LoadIndex())
    {
        // m_bOpen is still false at this point, so Close would skip the file handle. It has to be
        // released here.
        delete[] m_pIndex;
        m_pIndex = nullptr;
        m_nCount = 0;
        SysFileClose(m_hFile);
        m_hFile = SYSFILE_INVALID;
        return false;
    }
    // The path is stored only after a successful open, so a null path leads back to the last file
    // that opened. The pointer test avoids assigning the string from its own buffer.
    if (path && path != m_sPath.GetString())
        m_sPath = path;
    m_bOpen = true;
    return true;
}

// Reads the entry count and the index of the file just opened. The count must fit the file, so a
// damaged count cannot ask for more memory than the file holds.
bool CResourceArchive::LoadIndex()
{
    delete[] m_pIndex;
    m_pIndex = nullptr;
    m_nCount = 0;

    int64_t fileSize = SysFileSize(m_hFile);
    BYTE countBytes[4];
    // The count fills bytes 96 to 99, so this read leaves the file pointer at 100, where the index
    // starts. The index read below depends on that and does no seek of its own.
    if (fileSize < 0 || !SysFileSeek(m_hFile, COUNT_OFFSET) || !ReadOnce(countBytes, sizeof countBytes))
        return false;
    DWORD count = ReadLe32(countBytes);
    // Computed in 64 bits because the product can exceed 32: 50,000,000 entries would need
    // 4,600,000,000 bytes.
    uint64_t indexBytes = (uint64_t)INDEX_ENTRY_SIZE * count;
    // The second limit keeps every index representable as an int, the type the lookups return.
    if (HEADER_SIZE + indexBytes > (uint64_t)fileSize || count > 0x7FFFFFFFu)
        return false;

    // One record more than needed, so that an empty index is still a loaded one.
    SIndexRecord* index = new (std::nothrow) SIndexRecord[(size_t)count + 1];
    if (!index)
        return false;
    if (count > 0)
    {
        BYTE* raw = new (std::nothrow) BYTE[(size_t)indexBytes];
        if (!raw || !ReadOnce(raw, (size_t)indexBytes))
        {
            delete[] raw;
            delete[] index;
            return false;
        }
        for (DWORD i = 0; i < count; ++i)
        {
            const BYTE* rec = raw + (size_t)INDEX_ENTRY_SIZE * i;
            // Only the first 20 of the 92 bytes are kept in memory. The remaining 72 are the name
            // and type, which ReadNameFields fetches from the file on demand.
            index[i] = SIndexRecord{ReadLe32(rec), ReadLe32(rec + 4), ReadLe32(rec + 8), ReadLe32(rec + 12),
                                    ReadLe32(rec + 16)};
        }
        delete[] raw;
    }
    m_pIndex = index;
    m_nCount = count;
    return true;
}

bool CResourceArchive::Close()
{
    CLock lock(m_Lock);
    if (m_bOpen)
    {
        // The path and m_dwPosition survive closing, which is what lets ReadRetry reopen the file
        // and carry on.
        SysFileClose(m_hFile);
        m_hFile = SYSFILE_INVALID;
        m_bOpen = false;
        delete[] m_pIndex;
        m_pIndex = nullptr;
    }
    return true;
}

bool CResourceArchive::IsOpen()
{
    CLock lock(m_Lock);
    return m_bOpen;
}

bool CResourceArchive::GetIdRange(DWORD* pMinId, DWORD* pMaxId)
{
    CLock lock(m_Lock);
    DWORD minId = 0xFFFFFFFFu;
    DWORD maxId = 0;
    // The outputs are set before the open check, so a closed archive also yields the empty range.
    if (pMinId)
        *pMinId = minId;
    if (pMaxId)
        *pMaxId = maxId;
    if (!m_bOpen || !m_pIndex)
        return false;
    // Looks at every entry, so the result does not depend on the index being sorted.
    for (DWORD i = 0; i < m_nCount; ++i)
    {
        if (m_pIndex[i].id < minId)
            minId = m_pIndex[i].id;
        if (m_pIndex[i].id > maxId)
            maxId = m_pIndex[i].id;
    }
    if (pMinId)
        *pMinId = minId;
    if (pMaxId)
        *pMaxId = maxId;
    return true;
}

bool CResourceArchive::IsIndexWhole()
{
    CLock lock(m_Lock);
    if (!m_bOpen || !m_pIndex)
        return false;
    int64_t fileSize = SysFileSize(m_hFile);
    // With 3 entries the data may start at 100 + 3 * 92 = 376 at the earliest.
    uint64_t dataStart = HEADER_SIZE + (uint64_t)INDEX_ENTRY_SIZE * m_nCount;
    for (DWORD i = 0; i < m_nCount; ++i)
    {
        const SIndexRecord& e = m_pIndex[i];
        // Strictly rising ids are what the halving in FindIndexById relies on. The end of the data
        // is computed in 64 bits, so a large offset plus size cannot wrap around and appear to
        // fit.
        if (e.id == 0 || (i > 0 && e.id <= m_pIndex[i - 1].id) || e.packedSize == 0 || e.unpackedSize == 0 ||
            e.offset < dataStart || (int64_t)e.offset + e.packedSize > fileSize)
            return false;
    }
    return true;
}

// Takes no lock, so the caller must hold m_Lock. The range searched is lo up to but not including
// hi, which makes an empty index fall straight through to -1.
int CResourceArchive::FindIndexById(DWORD id) const
{
    if (id == 0 || !m_pIndex)
        return -1;
    DWORD lo = 0;
    DWORD hi = m_nCount;
    while (lo < hi)
    {
        DWORD mid = lo + (hi - lo) / 2;
        if (id < m_pIndex[mid].id)
            hi = mid;
        else if (id > m_pIndex[mid].id)
            lo = mid + 1;
        else
            return (int)mid;
    }
    return -1;
}

int CResourceArchive::FindIndexByIdLocked(DWORD id)
{
    CLock lock(m_Lock);
    return m_bOpen ? FindIndexById(id) : -1;
}

bool CResourceArchive::ReadById(DWORD id, void** ppData, DWORD* pSize)
{
    CLock lock(m_Lock);
    if (!m_bOpen)
        return false;
    int index = FindIndexById(id);
    return index >= 0 && ReadEntry(index, ppData, pSize);
}

DWORD CResourceArchive::GetEntrySize(int index, DWORD* pPacked)
{
    CLock lock(m_Lock);
    // The range check also catches the -1 of a failed lookup, so GetSizeById and GetSizeByName
    // pass their result on untested. *pPacked is left untouched when 0 is returned.
    if (!m_bOpen || !m_pIndex || index < 0 || (DWORD)index >= m_nCount)
        return 0;
    if (pPacked)
        *pPacked = m_pIndex[index].packedSize;
    return m_pIndex[index].unpackedSize;
}

bool CResourceArchive::ReadEntry(int index, void** ppData, DWORD* pSize)
{
    CLock lock(m_Lock);
    if (!m_bOpen || !m_pIndex || index < 0 || (DWORD)index >= m_nCount)
        return false;
    // A retried read reloads the index, so work from a copy of the record.
    const SIndexRecord entry = m_pIndex[index];
    if (entry.unpackedSize == 0 || entry.packedSize == 0)
        return false;
    // A size query is answered from the loaded index without touching the file.
    if (!ppData)
    {
        if (pSize)
            *pSize = entry.unpackedSize;
        return true;
    }

    BYTE* packed = (BYTE*)std::malloc(entry.packedSize);
    if (!packed)
        return false;
    // Seek has to come directly before ReadRetry, because it records the position from which a
    // retry starts again.
    Seek(entry.offset);
    if (!ReadRetry(packed, entry.packedSize))
    {
        std::free(packed);
        return false;
    }

    // A non-null *ppData alone does not select the caller's buffer; *pSize must be non-zero as
    // well. A caller that wants a new block should therefore clear *ppData first.
    const bool callerBuffer = pSize && *pSize != 0 && *ppData;
    // Stored blocks are unpacked where they were read, and the block handed out shrunk to the data.
    bool intact = false;
    // When this returns false, packed is still needed as the input of UnpackZlib below. True with
    // intact unset ends the read as a failure, with no second attempt.
    if (!callerBuffer && UnpackStoredInPlace(packed, entry.packedSize, entry.unpackedSize, &intact))
    {
        if (!intact)
        {
            std::free(packed);
            return false;
        }
        // A failed realloc leaves the old block valid, so that block is handed out instead, merely
        // larger than needed.
        void* shrunk = std::realloc(packed, entry.unpackedSize);
        *ppData = shrunk ? shrunk : packed;
        if (pSize)
            *pSize = entry.unpackedSize;
        return true;
    }
    BYTE* out;
    if (callerBuffer)
    {
        // The needed size is not reported on this failure: an entry of 500 bytes with a capacity
        // of 499 fails and *pSize stays 499.
        if (*pSize < entry.unpackedSize)
        {
            std::free(packed);
            return false;
        }
        out = (BYTE*)*ppData;
    }
    else
    {
        out = (BYTE*)std::malloc(entry.unpackedSize);
        if (!out)
        {
            std::free(packed);
            return false;
        }
    }

    // A stream that ends early would leave the end of the output unwritten: only an exact fit counts.
    const bool unpacked = UnpackZlib(out, entry.unpackedSize, packed, entry.packedSize);
    std::free(packed);
    if (!unpacked)
    {
        // Only a block allocated here is freed; the caller's buffer remains the caller's.
        if (!callerBuffer)
            std::free(out);
        return false;
    }
    if (!callerBuffer)
    {
        *ppData = out;
        if (pSize)
            *pSize = entry.unpackedSize;
    }
    return true;
}

bool CResourceArchive::Seek(DWORD position)
{
    CLock lock(m_Lock);
    // Stored even if the seek fails, so that ReadRetry can return to this position once the file
    // is open again.
    m_dwPosition = position;
    return m_hFile != SYSFILE_INVALID && SysFileSeek(m_hFile, position);
}

// One read of exactly count bytes; a short read is a failure.
bool CResourceArchive::ReadOnce(void* buffer, size_t count)
{
    return m_hFile != SYSFILE_INVALID && SysFileRead(m_hFile, buffer, count) == (int64_t)count;
}

bool CResourceArchive::ReadRetry(void* buffer, DWORD count)
{
    CLock lock(m_Lock);
    if (ReadOnce(buffer, count))
        return true;
    if (!m_bRetrying)
        return false;
    // Each pass costs 1, giving up to 20 passes with 2 seconds of sleep in total. Where
    // IsPocketPC5 holds, a pass costs 6, so the budget runs 20, 14, 8, 2, -4 and ends after 4
    // passes.
    int budget = RETRY_BUDGET;
    // While IsOwnerInfoShownAtPowerOn is true no pass runs, and the failure is reported without
    // waiting.
    while (budget > 0 && !IsOwnerInfoShownAtPowerOn())
    {
        SysSleep(RETRY_SLEEP_MS);
        budget -= IsPocketPC5() ? 6 : 1;
        // Close is needed first because Open returns at once for an archive marked open. Reopening
        // replaces m_pIndex, so no caller may hold a pointer or reference into the index across
        // ReadRetry.
        Close();
        Open(nullptr);
        // Opening has moved the file pointer while loading the index, but LoadIndex does not go
        // through Seek, so m_dwPosition still holds the place of the failed read.
        if (m_hFile != SYSFILE_INVALID && SysFileSeek(m_hFile, m_dwPosition) && ReadOnce(buffer, count))
            return true;
    }
    SysPostFatalError(m_sPath.GetString());
    return false;
}

int CResourceArchive::FindIndexByName(const WCHAR* name, const WCHAR* type)
{
    CLock lock(m_Lock);
    if (!name)
        return -1;
    BYTE fields[NAME_FIELDS_SIZE];
    // A retry inside the loop may close the archive or reload a different index.
    for (DWORD i = 0; m_bOpen && i < m_nCount; ++i)
    {
        // A failed read ends the whole search, and the caller cannot tell it from a name that is
        // absent.
        if (!ReadNameFields(i, fields))
            return -1;
        if (FieldEquals(name, fields, NAME_CHARS) &&
            (!type || FieldEquals(type, fields + NAME_CHARS * 2, TYPE_CHARS)))
            return (int)i;
    }
    return -1;
}

// The name and type fields of an index entry, read from the file.
bool CResourceArchive::ReadNameFields(DWORD index, BYTE* fields)
{
    // The 20 skips the five numbers at the start of the record: the names of entry 2 lie at 100 +
    // 184 + 20 = 304.
    uint64_t position = HEADER_SIZE + (uint64_t)INDEX_ENTRY_SIZE * index + 20;
    // Seek takes a 32-bit position, so a larger one would be cut off and read the wrong place.
    if (position > 0xFFFFFFFFu)
        return false;
    Seek((DWORD)position);
    return ReadRetry(fields, NAME_FIELDS_SIZE);
}

// Both output buffers must be non-null, as they are written without a check. They stay untouched
// when the call fails.
bool CResourceArchive::GetEntryName(int index, WCHAR* name, WCHAR* type)
{
    CLock lock(m_Lock);
    BYTE fields[NAME_FIELDS_SIZE];
    if (!m_bOpen || index < 0 || (DWORD)index >= m_nCount || !ReadNameFields((DWORD)index, fields))
        return false;
    for (DWORD i = 0; i < NAME_CHARS; ++i)
        name[i] = (WCHAR)ReadLe16(fields + 2 * i);
    // A stored name may fill all 32 characters without a terminator, so one is added behind it.
    name[NAME_CHARS] = 0;
    for (DWORD i = 0; i < TYPE_CHARS; ++i)
        type[i] = (WCHAR)ReadLe16(fields + 2 * (NAME_CHARS + i));
    type[TYPE_CHARS] = 0;
    return true;
}

DWORD CResourceArchive::GetSizeById(DWORD id, DWORD* pPacked)
{
    // Held across both calls, so that no other thread can close or reload the archive between
    // finding the index and using it. The other lookups by name below do the same.
    CLock lock(m_Lock);
    return GetEntrySize(FindIndexByIdLocked(id), pPacked);
}

DWORD CResourceArchive::GetSizeByName(const WCHAR* name, const WCHAR* type, DWORD* pPacked)
{
    CLock lock(m_Lock);
    return GetEntrySize(FindIndexByName(name, type), pPacked);
}

DWORD CResourceArchive::GetIdByName(const WCHAR* name, const WCHAR* type)
{
    CLock lock(m_Lock);
    int index = FindIndexByName(name, type);
    return index >= 0 ? GetEntryId(index) : 0xFFFFFFFFu;
}

bool CResourceArchive::ReadByName(const WCHAR* name, const WCHAR* type, void** ppData, DWORD* pSize)
{
    CLock lock(m_Lock);
    int index = FindIndexByName(name, type);
    return index >= 0 && ReadEntry(index, ppData, pSize);
}

DWORD CResourceArchive::GetEntryId(int index)
{
    CLock lock(m_Lock);
    if (!m_bOpen || !m_pIndex || index < 0 || (DWORD)index >= m_nCount)
        return 0xFFFFFFFFu;
    return m_pIndex[index].id;
}

DWORD CResourceArchive::GetEntryCount()
{
    CLock lock(m_Lock);
    // m_nCount keeps its value after Close, so it counts only while the archive is open.
    return m_bOpen && m_pIndex ? m_nCount : 0;
}

// Header reads are single reads: they neither retry nor report.
bool CResourceArchive::ReadHeaderBytes(DWORD offset, void* buffer, DWORD count)
{
    // The caller must hold m_Lock, otherwise another thread could move the file pointer between
    // the seek and the read.
    return m_bOpen && Seek(offset) && ReadOnce(buffer, count);
}

DWORD CResourceArchive::ReadHeaderDword()
{
    CLock lock(m_Lock);
    BYTE bytes[4];
    // 0 stands for a failed read as well as for a stored 0.
    return ReadHeaderBytes(4, bytes, sizeof bytes) ? ReadLe32(bytes) : 0;
}

bool CResourceArchive::ReadHeaderQword(void* buffer8)
{
    CLock lock(m_Lock);
    BYTE bytes[8];
    if (!buffer8 || !ReadHeaderBytes(8, bytes, sizeof bytes))
        return false;
    // Copied in file order without the byte order conversion the other header readers apply. Going
    // through a local array leaves buffer8 unchanged when the read fails.
    std::memcpy(buffer8, bytes, sizeof bytes);
    return true;
}

bool CResourceArchive::ReadHeaderText(WCHAR* buffer, int count)
{
    CLock lock(m_Lock);
    if (!buffer || count < 1)
        return false;
    // A count of 10 reads 10 characters, delivers 9 and puts the terminator in buffer[9]. A count
    // of 50 is cut to 32, so at most 31 characters arrive.
    DWORD n = (DWORD)count < TITLE_CHARS ? (DWORD)count : TITLE_CHARS;
    BYTE bytes[TITLE_CHARS * 2];
    if (!ReadHeaderBytes(16, bytes, n * 2))
        return false;
    for (DWORD i = 0; i + 1 < n; ++i)
        buffer[i] = (WCHAR)ReadLe16(bytes + 2 * i);
    buffer[n - 1] = 0;
    return true;
}

DWORD CResourceArchive::GetStoredCount()
{
    CLock lock(m_Lock);
    BYTE bytes[4];
    // Asks the file rather than the loaded index, so unlike GetEntryCount it can also yield 0 for
    // an open archive whose read fails.
    return ReadHeaderBytes(COUNT_OFFSET, bytes, sizeof bytes) ? ReadLe32(bytes) : 0;
}

void CResourceArchive::Sync()
{
    // The lock is released again on return, so another operation may start right afterwards. A
    // thread that already holds it passes straight through.
    CLock lock(m_Lock);
}
