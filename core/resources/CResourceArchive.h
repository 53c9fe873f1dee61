// One resource archive file: a header, a sorted index of numbered entries and one zlib stream per
// entry. Every public operation holds the archive's re-entrant lock, so the window thread and the
// game thread may read from one archive at once.
#pragma once

#include "core/base/CWString.h"
#include "platform/Types.h"
#include "platform/system/SysFile.h"

#include <mutex>

class CResourceArchive
{
public:
    static constexpr DWORD HEADER_SIZE = 100;
    static constexpr DWORD INDEX_ENTRY_SIZE = 92;
    static constexpr DWORD COUNT_OFFSET = 96;
    static constexpr DWORD NAME_CHARS = 32;
    static constexpr DWORD TYPE_CHARS = 4;
    static constexpr DWORD TITLE_CHARS = 32;
    static constexpr DWORD NAME_FIELDS_SIZE = (NAME_CHARS + TYPE_CHARS) * 2;
    static constexpr int RETRY_BUDGET = 20;
    static constexpr DWORD RETRY_SLEEP_MS = 100;

    CResourceArchive();
    explicit CResourceArchive(const WCHAR* path);
    ~CResourceArchive();
    CResourceArchive(const CResourceArchive&) = delete;
    CResourceArchive& operator=(const CResourceArchive&) = delete;

    // Opens the file and loads its index; null reopens the stored path. True also when already open.
    bool Open(const WCHAR* path);
    bool Close();
    bool IsOpen();

    // The smallest and largest id; (0xFFFFFFFF, 0) for an archive without entries. False when closed.
    bool GetIdRange(DWORD* pMinId, DWORD* pMaxId);
    // True when the archive is open and every entry of its index could be read: ids not 0 and
    // ascending, sizes not 0, data after the index and inside the file.
    bool IsIndexWhole();

    // Delivers the unpacked entry of an id. ppData null: only the unpacked size is stored into *pSize.
    // *ppData non-null and *pSize non-zero: unpacks into that buffer of capacity *pSize (which is left
    // as it is). Otherwise a new malloc block goes to *ppData and its size to *pSize; the caller frees it.
    bool ReadById(DWORD id, void** ppData, DWORD* pSize);
    // The index of the id's entry; -1 when absent, for id 0 and when closed.
    int FindIndexByIdLocked(DWORD id);
    // The unpacked size of the entry at the index (its packed size to *pPacked), or 0.
    DWORD GetEntrySize(int index, DWORD* pPacked);
    // As ReadById, by index.
    bool ReadEntry(int index, void** ppData, DWORD* pSize);
    // Remembers the position (where a retried read starts again) and sets the file pointer there.
    bool Seek(DWORD position);
    // Reads exactly count bytes; a failed or short read is retried after closing and reopening the
    // file, and when the retries run out a fatal error carrying the archive's path is posted.
    bool ReadRetry(void* buffer, DWORD count);
    // Off: a failed read fails at once, with no retry and no fatal error (a reader that can do without).
    void SetRetrying(bool retry) { m_bRetrying = retry; }
    const CWString& GetPath() const { return m_sPath; }

    // The first entry whose name (first 32 characters) and, when given, type (first 4) match; -1.
    int FindIndexByName(const WCHAR* name, const WCHAR* type);
    DWORD GetSizeById(DWORD id, DWORD* pPacked);
    DWORD GetSizeByName(const WCHAR* name, const WCHAR* type, DWORD* pPacked);
    // 0xFFFFFFFF when absent.
    DWORD GetIdByName(const WCHAR* name, const WCHAR* type);
    bool ReadByName(const WCHAR* name, const WCHAR* type, void** ppData, DWORD* pSize);
    // 0xFFFFFFFF for an index out of range or a closed archive.
    DWORD GetEntryId(int index);
    // The entries of the loaded index; 0 when closed.
    DWORD GetEntryCount();
    // The name (NAME_CHARS + 1 characters) and type (TYPE_CHARS + 1) of the entry at the index,
    // read from the file and terminated.
    bool GetEntryName(int index, WCHAR* name, WCHAR* type);

    // Header fields, read from the file each time; 0 or false on failure.
    DWORD ReadHeaderDword();
    bool ReadHeaderQword(void* buffer8);
    // min(count, 32) characters of the title, the last of them forced to 0; nothing for count < 1.
    bool ReadHeaderText(WCHAR* buffer, int count);
    DWORD GetStoredCount();
    // Waits until no other thread is inside an operation.
    void Sync();

private:
    struct SIndexRecord
    {
        DWORD id;
        DWORD offset;
        DWORD packedSize;
        DWORD unpackedSize;
        DWORD spare;
    };

    int FindIndexById(DWORD id) const;
    bool ReadOnce(void* buffer, size_t count);
    bool ReadNameFields(DWORD index, BYTE* fields);
    bool ReadHeaderBytes(DWORD offset, void* buffer, DWORD count);
    bool LoadIndex();

    CWString m_sPath;
    SIndexRecord* m_pIndex;
    SYSFILE m_hFile;
    DWORD m_dwPosition;
    bool m_bOpen;
    bool m_bRetrying = true;
    std::recursive_mutex m_Lock;
    DWORD m_nCount;
};
