/*
 * Collects zlib-packed entries in memory and lays them out as one little-endian archive image.
 * Data comes in through AddEntry, which packs it, or AddPackedEntry, which takes the bytes as
 * given; both go through CheckEntry first, so ids stay unique and texts fit their fixed fields.
 * Build sorts by id and works out the offsets, and WriteFile puts Build's result on disk. Entries
 * can be added in any order, and building leaves them unchanged.
 */
#include "tools/lib/CArchiveWriter.h"
#include "platform/ByteOrder.h"

#include "platform/system/SysText.h"
#include "tools/lib/ToolFiles.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace
{
// UTF-16LE, zero-padded to the field's width; the text is known to fit.
void PutText(BYTE* p, const std::u16string& text)
{
    // No terminator is written: the rest of the field is zero only because Build zeroes the whole
    // image first, and a text of full width has no terminator at all.
    for (size_t i = 0; i < text.size(); ++i)
    {
        WriteLe16(p + 2 * i, text[i]);
    }
}

// One zlib stream of the data at the level (0: stored blocks).
bool Pack(const void* data, size_t size, int level, std::vector<BYTE>& packed)
{
    // packedSize goes in as the buffer's capacity and comes back as the stream's real length, so
    // the buffer starts at the worst-case size and is cut afterwards.
    uLongf packedSize = compressBound((uLong)size);
    packed.assign(packedSize, 0);
    if (compress2(packed.data(), &packedSize, (const Bytef*)data, (uLong)size, level) != Z_OK)
        return false;
    packed.resize(packedSize);
    return true;
}
} // namespace

CArchiveWriter::CArchiveWriter() : m_dwHeaderDword(0), m_qwHeaderQword(0) {}

CArchiveWriter::~CArchiveWriter() = default;

HRESULT CArchiveWriter::SetTitle(const std::u16string& title)
{
    if (title.size() > TITLE_CHARS)
        return E_INVALIDARG;
    m_Title = title;
    return S_OK;
}

void CArchiveWriter::SetHeaderDword(DWORD value)
{
    m_dwHeaderDword = value;
}

void CArchiveWriter::SetHeaderQword(uint64_t value)
{
    m_qwHeaderQword = value;
}

HRESULT CArchiveWriter::CheckEntry(DWORD id, const std::u16string& name, const std::u16string& type) const
{
    if (id == 0 || name.size() > NAME_CHARS || type.size() > TYPE_CHARS)
        return E_INVALIDARG;
    for (const SEntry& e : m_Entries)
    {
        if (e.id == id)
            return E_INVALIDARG;
    }
    return S_OK;
}

// The data is packed a second time when level 9 saves too little. For 100 bytes the limit is 100 -
// 100 / 5 = 80: a stream of 81 bytes is redone at level 0, one of 80 is kept.
HRESULT CArchiveWriter::AddEntry(DWORD id, const std::u16string& name, const std::u16string& type,
                                 const void* data, size_t size)
{
    if (!data || size == 0 || size > 0xFFFFFFFFu)
        return E_INVALIDARG;
    HRESULT hr = CheckEntry(id, name, type);
    if (FAILED(hr))
        return hr;
    std::vector<BYTE> packed;
    if (!Pack(data, size, 9, packed))
        return E_FAIL;
    // Data that hardly shrinks is stored in the stream as it is: reading it then costs no inflating.
    if (packed.size() > size - size / STORE_BELOW_SAVING && !Pack(data, size, 0, packed))
        return E_FAIL;
    m_Entries.push_back(SEntry{id, (DWORD)size, name, type, std::move(packed)});
    return S_OK;
}

HRESULT CArchiveWriter::AddPackedEntry(DWORD id, const std::u16string& name, const std::u16string& type,
                                       const void* packed, size_t packedSize, DWORD unpackedSize)
{
    // A null pointer is accepted with a zero size and gives an entry with an empty stream.
    if (!packed && packedSize != 0)
        return E_INVALIDARG;
    HRESULT hr = CheckEntry(id, name, type);
    if (FAILED(hr))
        return hr;
    const BYTE* p = (const BYTE*)packed;
    m_Entries.push_back(SEntry{id, unpackedSize, name, type, std::vector<BYTE>(p, p + packedSize)});
    return S_OK;
}

HRESULT CArchiveWriter::Build(std::vector<BYTE>& image) const
{
    std::vector<const SEntry*> order;
    order.reserve(m_Entries.size());
    // Summed in 64 bits so that an oversized archive is caught below instead of wrapping. Two
    // entries of 10 and 20 packed bytes give 100 + 2 * 92 + 30 = 314, with the streams at 284 and
    // 294.
    uint64_t total = HEADER_SIZE + INDEX_ENTRY_SIZE * (uint64_t)m_Entries.size();
    for (const SEntry& e : m_Entries)
    {
        order.push_back(&e);
        total += e.packed.size();
    }
    if (total > 0xFFFFFFFFu)
        return E_FAIL;
    std::sort(order.begin(), order.end(), [](const SEntry* a, const SEntry* b) { return a->id < b->id; });

    image.assign((size_t)total, 0);
    BYTE* p = image.data();
    WriteLe32(p + 4, m_dwHeaderDword);
    WriteLe32(p + 8, (DWORD)m_qwHeaderQword);
    WriteLe32(p + 12, (DWORD)(m_qwHeaderQword >> 32));
    PutText(p + 16, m_Title);
    WriteLe32(p + 96, (DWORD)order.size());

    size_t offset = HEADER_SIZE + INDEX_ENTRY_SIZE * order.size();
    for (size_t i = 0; i < order.size(); ++i)
    {
        const SEntry& e = *order[i];
        BYTE* rec = p + HEADER_SIZE + INDEX_ENTRY_SIZE * i;
        WriteLe32(rec + 0, e.id);
        WriteLe32(rec + 4, (DWORD)offset);
        WriteLe32(rec + 8, (DWORD)e.packed.size());
        WriteLe32(rec + 12, e.unpackedSize);
        // A 32-character name fills bytes 20 to 83 and a 4-character type bytes 84 to 91, the end
        // of the record; the limits in CheckEntry keep each text inside its field.
        PutText(rec + 20, e.name);
        PutText(rec + 84, e.type);
        if (!e.packed.empty())
            std::memcpy(p + offset, e.packed.data(), e.packed.size());
        offset += e.packed.size();
    }
    return S_OK;
}

HRESULT CArchiveWriter::WriteFile(const WCHAR* path, std::string* error) const
{
    std::vector<BYTE> image;
    HRESULT hr = Build(image);
    if (FAILED(hr))
    {
        if (error)
            *error = "the archive does not fit 32-bit offsets";
        return hr;
    }
    std::string reason;
    if (!ToolWriteFile(SysUtf16ToUtf8(path ? path : u""), image, &reason))
    {
        if (error)
            *error = reason;
        return E_FAIL;
    }
    return S_OK;
}
