// Packs numbered entries into a resource archive file: a 100-byte header, an index of 92-byte
// records sorted by id (unsigned), then one zlib stream per entry (deflated, or stored
// when deflating hardly shrinks the entry).
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

class CArchiveWriter
{
public:
    static constexpr size_t HEADER_SIZE = 100;
    static constexpr size_t INDEX_ENTRY_SIZE = 92;
    static constexpr size_t NAME_CHARS = 32;
    static constexpr size_t TYPE_CHARS = 4;
    static constexpr size_t TITLE_CHARS = 31; // the reader keeps the 32nd character for the terminator

    CArchiveWriter();
    virtual ~CArchiveWriter();

    // Header fields read back by ReadHeaderText, ReadHeaderDword and ReadHeaderQword.
    // E_INVALIDARG for a title above TITLE_CHARS characters.
    HRESULT SetTitle(const std::u16string& title);
    void SetHeaderDword(DWORD value);
    void SetHeaderQword(uint64_t value);

    // Entries that packing shrinks by less than one part in this many are stored uncompressed.
    static constexpr size_t STORE_BELOW_SAVING = 5;

    // Packs the data (zlib, level 9; stored blocks when that saves less than a fifth) as the entry of
    // the id. E_INVALIDARG for id 0, an id already
    // added, no data, a name above NAME_CHARS or a type above TYPE_CHARS characters.
    HRESULT AddEntry(DWORD id, const std::u16string& name, const std::u16string& type, const void* data,
                     size_t size);
    // Stores already packed bytes and the unpacked size the index states, unchecked apart from
    // the rules of AddEntry (fixtures for damaged entries).
    HRESULT AddPackedEntry(DWORD id, const std::u16string& name, const std::u16string& type,
                           const void* packed, size_t packedSize, DWORD unpackedSize);

    size_t GetCount() const { return m_Entries.size(); }

    // The whole archive image. E_FAIL when it would not fit 32-bit offsets.
    HRESULT Build(std::vector<BYTE>& image) const;
    // Writes the image to a file through a temporary file (ToolWriteFile): a regular file is
    // replaced, a symbolic link's target written, anything else refused. E_FAIL on failure, with
    // the reason in error (when given); no partial file is left.
    HRESULT WriteFile(const WCHAR* path, std::string* error = nullptr) const;

private:
    struct SEntry
    {
        DWORD id;
        DWORD unpackedSize;
        std::u16string name;
        std::u16string type;
        std::vector<BYTE> packed;
    };

    HRESULT CheckEntry(DWORD id, const std::u16string& name, const std::u16string& type) const;

    std::u16string m_Title;
    DWORD m_dwHeaderDword;
    uint64_t m_qwHeaderQword;
    std::vector<SEntry> m_Entries;
};
