/*
 * Holds the sections of several settings files in one list, each marked with its file, and loads,
 * finds, changes and saves them. Loading unscrambles an image, checks its CRC and cuts it into
 * read-only sections that point into it, so an image must outlive its sections. Changes need
 * writable sections, made by AddSection, CopySection or CloneFile; a loaded one refuses them with
 * -2. Names are looked up through a hash table of list positions, which has to follow every append
 * and removal. Save turns one file's sections into a new image, scrambles it if the store is set
 * to, and replaces the file on disk.
 */
#include "core/settings/CIniStore.h"
#include "platform/ByteOrder.h"

#include "platform/system/SysFile.h"
#include "platform/system/SysText.h"
#include "platform/system/SysTime.h"

#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// The built-in scrambler key: 73 printable ASCII characters, the same in every build and every store.
constexpr char kBuiltInKey[] = "qND5QRM$@}zIp1(WPI{q,91%;L!AIIXV<_s{xRWB~)mDRFS@=h5Y{)yS%M}fVQ.yX[M)0lq9{";
static_assert(sizeof(kBuiltInKey) == 74);

struct KeyText
{
    char text[INI_KEY_SIZE];
};

// Evaluated at compile time for g_DefaultKey, so a store constructed while other globals are still
// being initialised already finds the key. The zeroed array supplies the closing NUL, and longer
// keys are cut.
constexpr KeyText MakeKey(const char* from)
{
    KeyText key{};
    for (int i = 0; i < INI_KEY_SIZE - 1 && from[i] != 0; ++i)
        key.text[i] = from[i];
    return key;
}

// Set before any store is made; stores copy it when they are constructed.
KeyText g_DefaultKey = MakeKey(kBuiltInKey);

void CopyKey(char* to, const char* from)
{
    int i = 0;
    for (; i < INI_KEY_SIZE - 1 && from[i] != 0; ++i)
        to[i] = from[i];
    to[i] = 0;
}

uint32_t Crc32(const BYTE* data, size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0)
    {
        // zlib takes the length as a uInt, so a larger area goes in pieces of at most 1 GiB, each
        // continuing the CRC of the last.
        uInt chunk = size > 0x40000000u ? 0x40000000u : (uInt)size;
        crc = crc32(crc, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return (uint32_t)crc;
}

// Length of the section record of a name: "[" name "]" NUL LF, padded to even.
size_t SectionRecordLength(size_t nameLength)
{
    size_t length = nameLength + 6;
    return length + (length & 1);
}
} // namespace

void CIniStore::SetDefaultKey(const char* key)
{
    CopyKey(g_DefaultKey.text, key == nullptr ? kBuiltInKey : key);
}

const char* CIniStore::GetDefaultKey()
{
    return g_DefaultKey.text;
}

const char* CIniStore::GetBuiltInKey()
{
    return kBuiltInKey;
}

CIniStore::CIniStore()
{
    CopyKey(m_szKey, GetDefaultKey());
}

CIniStore::~CIniStore()
{
    Clear();
}

int32_t CIniStore::Clear()
{
    for (CIniSection* section : m_Sections)
        delete section;
    for (CIniFile* file : m_Files)
        delete file;
    m_Sections.SetSize(0);
    m_Files.SetSize(0);
    ClearIndex();
    return 1;
}

// The 32-bit FNV-1a hash of the name. Reading the bytes as unsigned char gives the same hash
// whether plain char is signed or not.
uint32_t CIniStore::HashName(const char* name)
{
    uint32_t hash = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
        hash = (hash ^ *p) * 16777619u;
    return hash;
}

void CIniStore::ClearIndex()
{
    delete[] m_pIndex;
    m_pIndex = nullptr;
    m_nIndexMask = 0;
    m_nIndexed = 0;
}

void CIniStore::RebuildIndex()
{
    ClearIndex();
    // The number of slots is a power of two, so that a mask can stand for the remainder, and the
    // table stays at most half full, so that each probe meets an empty slot: 7 sections fit in 16
    // slots, 8 already take 32.
    uint32_t slots = 16;
    while (slots < 0x40000000u && slots / 2 < (uint32_t)m_Sections.m_nSize + 1)
        slots *= 2;
    m_pIndex = new (std::nothrow) IndexSlot[slots];
    if (m_pIndex == nullptr)
        return;
    for (uint32_t i = 0; i < slots; ++i)
        m_pIndex[i] = {0, -1};
    m_nIndexMask = slots - 1;
    // Placed in list order: of sections with the same name the earlier one lies first on the probe
    // path, so a lookup finds the same one as ScanForSection.
    for (int32_t i = 0; i < m_Sections.m_nSize; ++i)
        PlaceInIndex(i);
}

void CIniStore::PlaceInIndex(int32_t index)
{
    uint32_t hash = HashName(m_Sections.m_pData[index]->m_pName);
    uint32_t slot = hash & m_nIndexMask;
    while (m_pIndex[slot].section >= 0)
        slot = (slot + 1) & m_nIndexMask;
    m_pIndex[slot] = {hash, index};
    ++m_nIndexed;
}

void CIniStore::IndexAppended(int32_t index)
{
    // A table that is absent, out of step with the list or about to pass half full is built anew;
    // with 16 slots that happens at the 8th section.
    if (m_pIndex == nullptr || m_nIndexed != index || (uint32_t)index + 1 > m_nIndexMask / 2)
        RebuildIndex();
    else
        PlaceInIndex(index);
}

bool CIniStore::IsVisible(const CIniSection* section) const
{
    return section != nullptr && (m_nFileFilter < 0 || section->m_nFile == m_nFileFilter);
}

CIniSection* CIniStore::SectionAt(int32_t index) const
{
    if (index < 0 || index >= m_Sections.m_nSize)
        return nullptr;
    return m_Sections.m_pData[index];
}

// Takes ownership of the section, and deletes it when the list cannot grow. Null is accepted and
// gives -2, so that the result of a failed NewWritable can be passed straight in.
int32_t CIniStore::AppendSection(CIniSection* section, int32_t file)
{
    if (section == nullptr)
        return -2;
    section->m_nFile = file;
    int32_t index = m_Sections.Add(section);
    if (index < 0)
    {
        delete section;
        return -2;
    }
    IndexAppended(index);
    return index;
}

int32_t CIniStore::AppendFile(CIniFile* file)
{
    int32_t index = m_Files.Add(file);
    if (index < 0)
        delete file;
    return index;
}

// Gives the new file's index, or -3 when the file cannot be opened, -5 when it is empty, too large
// or not read whole, -4 when memory runs out, and -10 when its CRC does not match.
int32_t CIniStore::Load(const WCHAR* path)
{
    SYSFILE f = SysFileOpen(path, SYSFILE_READ);
    if (f == SYSFILE_INVALID)
        return -3;
    int64_t size = SysFileSize(f);
    if (size <= 0)
    {
        SysFileClose(f);
        return -5;
    }
    if (size > INT32_MAX)
    {
        // Larger than any image can be: it cannot be read whole.
        SysFileClose(f);
        return -5;
    }
    BYTE* image = static_cast<BYTE*>(std::malloc((size_t)size));
    if (image == nullptr)
    {
        SysFileClose(f);
        return -4;
    }
    int64_t read = SysFileRead(f, image, (size_t)size);
    SysFileClose(f);
    if (read != size)
    {
        std::free(image);
        return -5;
    }
    return AddImage(image, (int32_t)size, path);
}

bool CIniStore::FailedForMemory(int32_t result, int error)
{
    return result == -4 || (result == -3 && error == ENOMEM);
}

int32_t CIniStore::LoadFromMemory(void* image, int32_t size, const WCHAR* name)
{
    if (image == nullptr || size <= 0)
    {
        // The image becomes the store's in every case, so it must come from malloc, and a refused
        // one is freed here.
        std::free(image);
        return -1;
    }
    return AddImage(static_cast<BYTE*>(image), size, name);
}

int32_t CIniStore::AddImage(BYTE* image, int32_t size, const WCHAR* name)
{
    // The order matters: the CRC is that of the plain bytes, so the scrambling has to come off
    // first, and ParseSections writes into the image, so the check has to come before it.
    Unscramble(image, size);
    if (!VerifyImage(image, size))
    {
        std::free(image);
        return -10;
    }
    CIniFile* file = new (std::nothrow) CIniFile;
    if (file == nullptr)
    {
        std::free(image);
        return -4;
    }
    file->m_szPath = name;
    // From here the image is freed with the file, by AppendFile too when it fails; the error paths
    // below must not free it again.
    file->m_pImage = image;
    file->m_nImageSize = size;
    int32_t index = AppendFile(file);
    if (index < 0)
        return -4;
    if (ParseSections(index, image, size) < 0)
    {
        // Out of memory part-way: the file goes again with its image, as a load that failed.
        delete m_Files.m_pData[index];
        m_Files.SetSize(index);
        return -4;
    }
    return index;
}

// Only an image with the expected header can fail: one too short for it, or with another length or
// magic, is taken without a check.
bool CIniStore::VerifyImage(const BYTE* image, int32_t size)
{
    if (image == nullptr || size < INI_HEADER_SIZE)
        return true;
    if (ReadLe16(image) != (uint32_t)INI_HEADER_SIZE || ReadLe16(image + 2) != INI_MAGIC)
        return true;
    return ReadLe32(image + 4) == Crc32(image + INI_HEADER_SIZE, (size_t)(size - INI_HEADER_SIZE));
}

// Walks the records from the start; a '[' opens a section, and the records behind it are its
// entries until the next '['. A damaged record ends the walk without an error: what was read
// before it stays, and the rest of the image is ignored.
int32_t CIniStore::ParseSections(int32_t file, BYTE* image, int32_t size)
{
    if (image == nullptr || size <= 0)
        return 0;
    const int32_t firstIndex = m_Sections.GetSize();
    bool outOfMemory = false;
    int32_t found = 0;
    CIniSection* open = nullptr;
    int32_t sum = 0;
    auto close = [&]() {
        if (open != nullptr)
        {
            // The entries' total is known only when the next section begins or the walk ends;
            // until then the section counts as empty.
            open->m_nCapacity = sum;
            open->m_pEnd = open->m_pFirst + sum;
            open = nullptr;
        }
    };
    int32_t offset = 0;
    while (size - offset >= 3)
    {
        BYTE* record = image + offset;
        uint32_t length = ReadLe16(record);
        if (length < 3 || length > (uint32_t)(size - offset))
            break;
        BYTE* payload = record + 2;
        if (payload[0] == '[')
        {
            BYTE* last = record + length;
            BYTE* nul = static_cast<BYTE*>(std::memchr(payload + 1, 0, (size_t)(last - (payload + 1))));
            // nul - payload - 2 is the length of the name: for "[main]" it is 6 - 2 = 4. The test
            // for a NUL right behind the '[' keeps it from becoming negative.
            if (nul == nullptr || nul == payload + 1 || nul[-1] != ']' ||
                (size_t)(nul - payload - 2) > CIniSection::MAX_NAME_LENGTH)
                break;
            CIniSection* section = new (std::nothrow) CIniSection;
            if (section == nullptr)
            {
                outOfMemory = true;
                break;
            }
            close();
            // Ends the name inside the image, so that no copy is needed; BuildImage writes the ']'
            // again.
            nul[-1] = 0;
            section->m_pName = reinterpret_cast<char*>(payload + 1);
            section->m_pBlock = payload;
            section->m_pFirst = last;
            section->m_pEnd = last;
            if (AppendSection(section, file) < 0)
            {
                outOfMemory = true;
                break;
            }
            open = section;
            sum = 0;
            ++found;
        }
        else
        {
            // RecordAt makes the same test, so lookups reach each entry counted here. Records
            // ahead of the first section are stepped over without it.
            if (open != nullptr && !CIniSection::HoldsKeyAndValue(record, length))
                break;
            sum += (int32_t)length;
        }
        offset += (int32_t)length;
    }
    close();
    if (outOfMemory)
    {
        // Nothing of a file read in part stays: its sections go again.
        for (int32_t i = firstIndex; i < m_Sections.GetSize(); ++i)
            delete m_Sections.m_pData[i];
        m_Sections.SetSize(firstIndex);
        RebuildIndex();
        return -4;
    }
    return found;
}

int32_t CIniStore::NewFile(BOOL scramble)
{
    CIniFile* file = new (std::nothrow) CIniFile;
    if (file == nullptr)
        return -1;
    file->m_szPath = u"newfile.ino";
    // The setting belongs to the store, so it also governs how files loaded earlier are saved.
    m_bScramble = scramble;
    return AppendFile(file);
}

// The copies are writable whatever the originals were. A section that cannot be copied does not
// stop the others or change the result; IsIncomplete tells of it.
int32_t CIniStore::CloneFile(const CIniStore* source, int32_t filter)
{
    if (source == nullptr)
        return -1;
    int32_t index = NewFile(source->m_bScramble);
    if (index < 0)
        return index;
    SetFileFilter(filter);
    for (const CIniSection* section : source->m_Sections)
    {
        if (source->IsVisible(section))
            CopySection(index, section, nullptr, 1024);
    }
    SetFileFilter(-1);
    return index;
}

bool CIniStore::SetFileFilter(int32_t file)
{
    if (file >= m_Files.m_nSize)
        return false;
    m_nFileFilter = file;
    return true;
}

int32_t CIniStore::AddSection(int32_t file, const char* name, int32_t sizeHint)
{
    if (file < 0 || file >= m_Files.m_nSize || name == nullptr)
        return -2;
    return AppendWritable(file, name, nullptr, 0, sizeHint);
}

// Only the used entries are copied, into a block of the new section's own, so the source may be
// read-only or belong to another store, and may be deleted afterwards.
int32_t CIniStore::CopySection(int32_t file, const CIniSection* source, const char* name, int32_t sizeHint)
{
    if (file < 0 || file >= m_Files.m_nSize || source == nullptr)
        return -2;
    if (name == nullptr)
        name = source->m_pName;
    return AppendWritable(file, name, source->m_pFirst, source->GetUsedBytes(), sizeHint);
}

int32_t CIniStore::AppendWritable(int32_t file, const char* name, const BYTE* entries, int32_t entryBytes,
                                  int32_t sizeHint)
{
    const int32_t index = AppendSection(CIniSection::NewWritable(name, entries, entryBytes, sizeHint), file);
    // A name too long for a record is the caller's; anything else is memory that ran out.
    if (index < 0 && std::strlen(name) <= CIniSection::MAX_NAME_LENGTH)
        m_Files.m_pData[file]->m_bIncomplete = true;
    return index;
}

bool CIniStore::IsIncomplete(int32_t file) const
{
    // No such file: NewFile found no memory for it.
    if (file < 0 || file >= m_Files.m_nSize)
        return true;
    // The file's mark stands for a section that could not be added, a section's mark for a value
    // that could not be set.
    if (m_Files.m_pData[file]->m_bIncomplete)
        return true;
    for (const CIniSection* section : m_Sections)
    {
        if (section != nullptr && section->m_nFile == file && section->m_bIncomplete)
            return true;
    }
    return false;
}

int32_t CIniStore::FindSectionIndex(const char* name) const
{
    if (name == nullptr)
        return -1;
    if (m_pIndex == nullptr || m_nIndexed != m_Sections.m_nSize)
        return ScanForSection(name);
    uint32_t hash = HashName(name);
    for (uint32_t slot = hash & m_nIndexMask; m_pIndex[slot].section >= 0; slot = (slot + 1) & m_nIndexMask)
    {
        const IndexSlot& entry = m_pIndex[slot];
        const CIniSection* section = m_Sections.m_pData[entry.section];
        // Comparing hashes first spares string comparisons. A section hidden by the filter does
        // not end the probe, so one of the same name in a visible file is still found.
        if (entry.hash == hash && IsVisible(section) && std::strcmp(section->m_pName, name) == 0)
            return entry.section;
    }
    return -1;
}

int32_t CIniStore::ScanForSection(const char* name) const
{
    for (int32_t i = 0; i < m_Sections.m_nSize; ++i)
    {
        const CIniSection* section = m_Sections.m_pData[i];
        if (IsVisible(section) && std::strcmp(section->m_pName, name) == 0)
            return i;
    }
    return -1;
}

CIniSection* CIniStore::FindSection(const char* name) const
{
    return SectionAt(FindSectionIndex(name));
}

CIniSection* CIniStore::GetSection(int32_t index) const
{
    CIniSection* section = SectionAt(index);
    return IsVisible(section) ? section : nullptr;
}

int32_t CIniStore::FirstSectionName(CWString* out) const
{
    return NextSectionName(-1, out);
}

int32_t CIniStore::NextSectionName(int32_t index, CWString* out) const
{
    for (int32_t i = index < -1 ? 0 : index + 1; i < m_Sections.m_nSize; ++i)
    {
        const CIniSection* section = m_Sections.m_pData[i];
        if (IsVisible(section))
        {
            if (out != nullptr)
                out->AssignAnsi(section->m_pName);
            return i;
        }
    }
    return -1;
}

bool CIniStore::RemoveSection(int32_t index)
{
    CIniSection* section = GetSection(index);
    if (section == nullptr)
        return false;
    delete section;
    // The sections behind move down by one, so indices held by callers change and the table's
    // positions must be worked out anew.
    m_Sections.RemoveAt(index, 1);
    RebuildIndex();
    return true;
}

// The first pass adds up the size, the second writes; both must select the same sections and use
// the same record lengths. The file filter plays no part. The caller frees the image.
int32_t CIniStore::BuildImage(int32_t file, BYTE** image, int32_t* size) const
{
    if (image == nullptr || size == nullptr)
        return -1;
    *image = nullptr;
    *size = 0;
    size_t total = INI_HEADER_SIZE;
    for (const CIniSection* section : m_Sections)
    {
        if (section != nullptr && section->m_nFile == file)
            total += SectionRecordLength(std::strlen(section->m_pName)) + (size_t)section->GetUsedBytes();
    }
    if (total > INT32_MAX)
        return -1;
    BYTE* out = static_cast<BYTE*>(std::malloc(total));
    if (out == nullptr)
        return -1;
    WriteLe16(out, INI_HEADER_SIZE);
    WriteLe16(out + 2, INI_MAGIC);
    WriteLe32(out + 4, 0);
    for (int i = 0; i < 4; ++i)
        WriteLe32(out + 8 + 4 * i, SysTickCount());
    BYTE* p = out + INI_HEADER_SIZE;
    for (const CIniSection* section : m_Sections)
    {
        if (section == nullptr || section->m_nFile != file)
            continue;
        size_t nameLength = std::strlen(section->m_pName);
        size_t length = SectionRecordLength(nameLength);
        WriteLe16(p, (uint32_t)length);
        p[2] = '[';
        std::memcpy(p + 3, section->m_pName, nameLength);
        p[3 + nameLength] = ']';
        p[4 + nameLength] = 0;
        p[5 + nameLength] = '\n';
        if (nameLength + 6 < length)
            p[6 + nameLength] = 0;
        p += length;
        size_t used = (size_t)section->GetUsedBytes();
        if (used > 0)
            std::memcpy(p, section->m_pFirst, used);
        p += used;
    }
    // Filled in last, as it covers everything behind the header.
    WriteLe32(out + 4, Crc32(out + INI_HEADER_SIZE, total - INI_HEADER_SIZE));
    *image = out;
    *size = (int32_t)total;
    return 1;
}

// Gives 1, or -3 when the file is incomplete or its image cannot be built, -1 when the new file
// cannot be created, -2 when writing fails and -10 for any other result.
int32_t CIniStore::Save(int32_t file, const WCHAR* path)
{
    BYTE* image = nullptr;
    int32_t size = 0;
    // A file that lacks what was set for lack of memory would be taken for a damaged one: the old file
    // stays instead.
    if (IsIncomplete(file) || BuildImage(file, &image, &size) != 1)
    {
        SysFileTellFailedSave(path ? SysUtf16ToUtf8(path) : std::string(), 0, "out of memory");
        return -3;
    }
    Scramble(image, size);
    // Tries a second apart (no pause after the last); the old file stays whole until the new one is
    // complete.
    int result =
        SysFileReplace(path, image, (size_t)size, m_nSaveAttempts, 1000, m_bSyncSaves, m_bPutAsideInTheWay);
    std::free(image);
    switch (result)
    {
    case SYSREPLACE_OK:
        return 1;
    case SYSREPLACE_CANNOT_CREATE:
        return -1;
    case SYSREPLACE_WRITE_FAILED:
        return -2;
    default:
        return -10;
    }
}

void CIniStore::SetKey(const char* key)
{
    if (key != nullptr)
        CopyKey(m_szKey, key);
}

// XORs the bytes with the key, repeated as often as needed: with a key of 2 characters, bytes 0, 1
// and 2 use characters 0, 1 and 0. A second run with the same key restores the buffer.
bool CIniStore::Scramble(BYTE* buffer, int32_t size) const
{
    if (!m_bScramble)
        return true;
    if (buffer == nullptr || size <= 0)
        return false;
    size_t keyLength = std::strlen(m_szKey);
    if (keyLength == 0)
        return true;
    size_t k = 0;
    for (int32_t i = 0; i < size; ++i)
    {
        buffer[i] ^= (BYTE)m_szKey[k];
        if (++k == keyLength)
            k = 0;
    }
    return true;
}

// def is the answer for a section index out of range; f supplies its own for a missing key. The
// file filter is not applied, so a hidden section can still be read by its index.
template <class T, class F>
T CIniStore::WithSection(int32_t section, T def, F&& f) const
{
    CIniSection* s = SectionAt(section);
    return s == nullptr ? def : f(s);
}

template <class F>
int32_t CIniStore::SetWithSection(int32_t section, const char* key, F&& f)
{
    // A null key gives -4 whatever the section; then comes -1 for a bad index, ahead of the
    // section's own results.
    if (key == nullptr)
        return -4;
    CIniSection* s = SectionAt(section);
    return s == nullptr ? -1 : f(s);
}

const char* CIniStore::FindValue(int32_t section, const char* key) const
{
    // T is named here because nullptr alone would make it std::nullptr_t, not a pointer to char.
    return WithSection<const char*>(section, nullptr, [&](CIniSection* s) { return s->FindValue(key); });
}

int32_t CIniStore::GetInt(int32_t section, const char* key, int32_t def) const
{
    return WithSection(section, def, [&](CIniSection* s) { return s->GetInt(key, def); });
}

DWORD CIniStore::GetDword(int32_t section, const char* key, DWORD def) const
{
    return WithSection(section, def, [&](CIniSection* s) { return s->GetDword(key, def); });
}

double CIniStore::GetDouble(int32_t section, const char* key, double def) const
{
    return WithSection(section, def, [&](CIniSection* s) { return s->GetDouble(key, def); });
}

bool CIniStore::GetBool(int32_t section, const char* key, bool def) const
{
    return WithSection(section, def, [&](CIniSection* s) { return s->GetBool(key, def); });
}

bool CIniStore::GetString(int32_t section, const char* key, CWString* out) const
{
    return WithSection(section, false, [&](CIniSection* s) { return s->GetString(key, out); });
}

int32_t CIniStore::GetBinary(int32_t section, const char* key, BYTE** buffer, int32_t capacity) const
{
    return WithSection(section, -1, [&](CIniSection* s) { return s->GetBinary(key, buffer, capacity); });
}

int32_t CIniStore::SetRaw(int32_t section, const char* key, const char* value)
{
    return SetWithSection(section, key, [&](CIniSection* s) { return s->SetRaw(key, value); });
}

int32_t CIniStore::SetInt(int32_t section, const char* key, int32_t value)
{
    return SetWithSection(section, key, [&](CIniSection* s) { return s->SetInt(key, value); });
}

int32_t CIniStore::SetBool(int32_t section, const char* key, bool value)
{
    return SetWithSection(section, key, [&](CIniSection* s) { return s->SetBool(key, value); });
}

int32_t CIniStore::SetDword(int32_t section, const char* key, DWORD value)
{
    return SetWithSection(section, key, [&](CIniSection* s) { return s->SetDword(key, value); });
}

int32_t CIniStore::SetDouble(int32_t section, const char* key, double value)
{
    return SetWithSection(section, key, [&](CIniSection* s) { return s->SetDouble(key, value); });
}

int32_t CIniStore::SetString(int32_t section, const char* key, const CWString& value)
{
    return SetWithSection(section, key, [&](CIniSection* s) { return s->SetString(key, value); });
}

int32_t CIniStore::SetBinary(int32_t section, const char* key, const BYTE* data, int32_t count)
{
    // Tested ahead of the section, so these give -4 even for a bad index; a negative count is left
    // to CIniSection::SetBinary, which refuses it.
    if (data == nullptr || count == 0)
        return -4;
    return SetWithSection(section, key, [&](CIniSection* s) { return s->SetBinary(key, data, count); });
}

// Here -1 means either no such section or no such key.
int32_t CIniStore::RemoveKey(int32_t section, const char* key)
{
    return SetWithSection(section, key, [&](CIniSection* s) { return s->RemoveKey(key); });
}
