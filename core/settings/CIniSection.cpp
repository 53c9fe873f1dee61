/*
 * Keeps one section's entries as packed records and turns their 8-bit text into numbers,
 * rectangles, colours, lists and bytes, and back. Lookups go through FindValue, which walks the
 * records with FindRecord and RecordAt and stops at the first damaged one; the typed getters parse
 * the text it returns. The typed setters format a text and end in SetRaw, the one place that
 * appends a record and grows the block. Growing may move the block and removing a key shifts
 * records, so pointers from FindValue and GetKeys last only until the next change.
 */
#include "core/settings/CIniSection.h"
#include "platform/ByteOrder.h"

#include "core/base/NumberText.h"
#include "platform/system/SysEscape.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
constexpr size_t kMaxRecord = 0xFFFF;
// A value lies inside one record, so no list written into one is longer than this. A larger count
// (a damaged value) is read as this many, so that it cannot ask for gigabytes and hours.
constexpr int32_t kMaxListCount = 0xFFFF;

// The count that starts a list, read from *p (which moves past it): 0 for a negative count.
int32_t ReadListCount(const char** p)
{
    int32_t n = ParseInt32(*p, p);
    if (n < 0)
        return 0;
    return n > kMaxListCount ? kMaxListCount : n;
}

// Length of a name record of a writable section: u16, name, NUL, rounded up to even.
size_t NameRecordLength(size_t nameLength)
{
    return (nameLength + 3 + 1) & ~(size_t)1;
}

bool EqualsNoCase(const char* a, const char* b)
{
    // Only A to Z are folded, whatever the locale. The NUL test follows the comparison, so strings
    // of different length end unequal and equal ones stop at their common end.
    for (;; ++a, ++b)
    {
        char x = *a >= 'A' && *a <= 'Z' ? (char)(*a + 32) : *a;
        char y = *b >= 'A' && *b <= 'Z' ? (char)(*b + 32) : *b;
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}
} // namespace

bool CIniSection::HoldsKeyAndValue(const BYTE* record, uint32_t length)
{
    // Two length bytes and two NULs are the least that a record with an empty key and value needs.
    if (length < 4)
        return false;
    const BYTE* payload = record + 2;
    const BYTE* last = record + length;
    const BYTE* keyEnd = static_cast<const BYTE*>(std::memchr(payload, 0, (size_t)(last - payload)));
    return keyEnd != nullptr && std::memchr(keyEnd + 1, 0, (size_t)(last - (keyEnd + 1))) != nullptr;
}

CIniSection::~CIniSection()
{
    // A read-only section points into the image that its CIniFile frees, so only a writable one
    // frees its block.
    if (m_bWritable)
        std::free(m_pBlock);
}

CIniSection* CIniSection::NewWritable(const char* name, const BYTE* entries, int32_t entryBytes,
                                      int32_t spare)
{
    if (name == nullptr || entryBytes < 0)
        return nullptr;
    size_t nameLength = std::strlen(name);
    if (nameLength > MAX_NAME_LENGTH)
        return nullptr;
    size_t nameRecord = NameRecordLength(nameLength);
    // The room holds the name record and the free space together. The name record takes at most
    // name length + 4 bytes, so at least 12 stay free; with the name "ab" and spare 1024 it takes
    // 6, and 1018 are left for new entries.
    size_t room = nameLength + 16;
    if (spare > 0 && (size_t)spare > room)
        room = (size_t)spare;
    size_t blockSize = (size_t)entryBytes + room;
    if (blockSize > INT32_MAX)
        return nullptr;
    CIniSection* section = new (std::nothrow) CIniSection;
    BYTE* block = static_cast<BYTE*>(std::malloc(blockSize));
    if (section == nullptr || block == nullptr)
    {
        // The new section is not yet marked writable, so deleting it does not free the block,
        // which is freed separately.
        delete section;
        std::free(block);
        return nullptr;
    }
    WriteLe16(block, (uint32_t)nameRecord);
    std::memcpy(block + 2, name, nameLength + 1);
    if (nameLength + 3 < nameRecord)
        block[nameLength + 3] = 0;
    if (entryBytes > 0)
        std::memcpy(block + nameRecord, entries, (size_t)entryBytes);
    section->m_pBlock = block;
    section->m_pName = reinterpret_cast<char*>(block + 2);
    section->m_pFirst = block + nameRecord;
    section->m_pEnd = section->m_pFirst + entryBytes;
    section->m_nCapacity = (int32_t)(blockSize - nameRecord);
    section->m_bWritable = TRUE;
    return section;
}

// Each walk over the entries goes through here, so a damaged length or an entry without both NULs
// ends the walk instead of leading it past m_pEnd. A length of 0 would otherwise keep a walk on
// the same record for ever.
const BYTE* CIniSection::RecordAt(const BYTE* p) const
{
    if (p == nullptr || m_pEnd - p < 3)
        return nullptr;
    uint32_t length = ReadLe16(p);
    if (length < 3 || length > (size_t)(m_pEnd - p) || !HoldsKeyAndValue(p, length))
        return nullptr;
    return p;
}

const BYTE* CIniSection::FindRecord(const char* key) const
{
    if (key == nullptr)
        return nullptr;
    // RecordAt has checked the length at p, so the step lands at most on m_pEnd, where the next
    // call returns null.
    for (const BYTE* p = RecordAt(m_pFirst); p != nullptr; p = RecordAt(p + ReadLe16(p)))
    {
        if (std::strcmp(reinterpret_cast<const char*>(p + 2), key) == 0)
            return p;
    }
    return nullptr;
}

std::vector<const char*> CIniSection::GetKeys() const
{
    std::vector<const char*> keys;
    for (const BYTE* p = RecordAt(m_pFirst); p != nullptr; p = RecordAt(p + ReadLe16(p)))
        keys.push_back(reinterpret_cast<const char*>(p + 2));
    return keys;
}

const char* CIniSection::FindValue(const char* key) const
{
    const BYTE* record = FindRecord(key);
    if (record == nullptr)
        return nullptr;
    const char* k = reinterpret_cast<const char*>(record + 2);
    return k + std::strlen(k) + 1;
}

int32_t CIniSection::GetInt(const char* key, int32_t def) const
{
    const char* value = FindValue(key);
    return value == nullptr ? def : ParseInt32(value);
}

DWORD CIniSection::GetDword(const char* key, DWORD def) const
{
    const char* value = FindValue(key);
    if (value == nullptr)
        return def;
    // value[1] is read only after a '0', so an empty value is not read past its NUL.
    return ParseUInt32(value, nullptr, value[0] == '0' && value[1] == 'x' ? 16 : 10);
}

double CIniSection::GetDouble(const char* key, double def) const
{
    const char* value = FindValue(key);
    return value == nullptr ? def : ParseDouble(value);
}

bool CIniSection::GetBool(const char* key, bool def) const
{
    const char* value = FindValue(key);
    if (value == nullptr)
        return def;
    // Only the first character is tested for '1', so "10" is true as well, while the words must
    // match whole.
    return value[0] == '1' || EqualsNoCase(value, "yes") || EqualsNoCase(value, "on") ||
           EqualsNoCase(value, "true");
}

bool CIniSection::GetString(const char* key, CWString* out) const
{
    const char* value = FindValue(key);
    if (value == nullptr || out == nullptr)
        return false;
    out->AssignAnsi(value);
    return true;
}

// Each ParseInt32 moves p to where the next number is looked for. The result is 1 whenever the key
// exists, even if the text holds fewer than count numbers.
int32_t CIniSection::ReadInts(const char* key, int32_t* out, int count) const
{
    const char* p = FindValue(key);
    if (p == nullptr || out == nullptr)
        return 0;
    for (int i = 0; i < count; ++i)
        out[i] = ParseInt32(p, &p);
    return 1;
}

bool CIniSection::GetRect(const char* key, RECT* out) const
{
    int32_t v[4];
    if (out == nullptr || !ReadInts(key, v, 4))
        return false;
    out->left = v[0];
    out->top = v[1];
    // The sum is made unsigned, where overflow wraps instead of being undefined: "10 20 100 50"
    // gives right 110 and bottom 70.
    out->right = (LONG)((uint32_t)v[0] + (uint32_t)v[2]);
    out->bottom = (LONG)((uint32_t)v[1] + (uint32_t)v[3]);
    return true;
}

bool CIniSection::GetRectLTRB(const char* key, RECT* out) const
{
    int32_t v[4];
    if (out == nullptr || !ReadInts(key, v, 4))
        return false;
    *out = RECT{v[0], v[1], v[2], v[3]};
    return true;
}

bool CIniSection::GetColor(const char* key, COLORREF* out) const
{
    int32_t v[3];
    if (out == nullptr || !ReadInts(key, v, 3))
        return false;
    *out = RGB((BYTE)(v[0] & 0xFF), (BYTE)(v[1] & 0xFF), (BYTE)(v[2] & 0xFF));
    return true;
}

bool CIniSection::GetPoint(const char* key, POINT* out) const
{
    int32_t v[2];
    if (out == nullptr || !ReadInts(key, v, 2))
        return false;
    *out = POINT{v[0], v[1]};
    return true;
}

bool CIniSection::GetInts4(const char* key, int32_t out[4]) const
{
    return ReadInts(key, out, 4) != 0;
}

bool CIniSection::GetInts8(const char* key, int32_t out[8]) const
{
    return ReadInts(key, out, 8) != 0;
}

DWORD CIniSection::GetHex(const char* key, DWORD def) const
{
    const char* value = FindValue(key);
    return value == nullptr ? def : ParseUInt32(value, nullptr, 16);
}

void CIniSection::GetRectXYWH(RECT* out) const
{
    if (out == nullptr)
        return;
    int32_t x = GetInt("x", 0);
    int32_t y = GetInt("y", 0);
    out->left = x;
    out->top = y;
    out->right = (LONG)((uint32_t)x + (uint32_t)GetInt("w", 0));
    out->bottom = (LONG)((uint32_t)y + (uint32_t)GetInt("h", 0));
}

bool CIniSection::GetIntArray(const char* key, int32_t** buffer, int32_t* count) const
{
    const char* p = FindValue(key);
    if (p == nullptr || buffer == nullptr || count == nullptr)
        return false;
    int32_t n = ReadListCount(&p);
    // A nonzero *count offers a buffer of that many items. If it is too small, nothing is written
    // and *count keeps its value.
    if (*count != 0)
    {
        if (*count < n)
            return false;
        *count = n;
    }
    else
    {
        *count = n;
        *buffer = new (std::nothrow) int32_t[(size_t)n];
    }
    if (*buffer == nullptr)
        return false;
    for (int32_t i = 0; i < *count; ++i)
        (*buffer)[i] = ParseInt32(p, &p);
    return true;
}

bool CIniSection::GetIntList(const char* key, CDynArray<int32_t>* out) const
{
    const char* p = FindValue(key);
    if (p == nullptr || out == nullptr)
        return false;
    int32_t n = ReadListCount(&p);
    out->SetSize(0);
    if (n > 0)
        out->SetSize(n);
    // Bounded by the size the array really has, not by n, so that a SetSize that fell short is not
    // overrun.
    for (int32_t i = 0; i < out->m_nSize; ++i)
        out->m_pData[i] = ParseInt32(p, &p);
    return true;
}

bool CIniSection::GetPointList(const char* key, CDynArray<POINT>* out) const
{
    const char* p = FindValue(key);
    if (p == nullptr || out == nullptr)
        return false;
    int32_t n = ReadListCount(&p);
    out->SetSize(0);
    if (n > 0)
        out->SetSize(n);
    for (int32_t i = 0; i < out->m_nSize; ++i)
    {
        int32_t x = ParseInt32(p, &p);
        int32_t y = ParseInt32(p, &p);
        out->m_pData[i] = POINT{x, y};
    }
    return true;
}

int32_t CIniSection::GetBinary(const char* key, BYTE** buffer, int32_t capacity) const
{
    const char* value = FindValue(key);
    if (value == nullptr)
        return -1;
    if (buffer == nullptr)
        return -3;
    size_t length = std::strlen(value);
    // An odd last digit becomes the upper half of a byte of its own: "abc" makes 2 bytes, AB and
    // C0. The size follows from the text's length, so characters that the loop skips count here
    // too.
    int32_t size = (int32_t)((length + 1) / 2);
    if (capacity != 0 && capacity < size)
        return -2;
    if (capacity == 0 || *buffer == nullptr)
    {
        *buffer = new (std::nothrow) BYTE[(size_t)size]();
        if (*buffer == nullptr)
            return -3;
    }
    BYTE* out = *buffer;
    bool high = true;
    for (const char* p = value; *p != 0; ++p)
    {
        int digit = SysHexDigit(*p);
        if (digit < 0)
            continue;
        // The upper digit overwrites the whole byte, which clears what a caller's buffer held; the
        // lower one is added and moves on.
        if (high)
            *out = (BYTE)(digit << 4);
        else
            *out++ |= (BYTE)digit;
        high = !high;
    }
    return size;
}

// Appends without looking for an existing entry, so a second value for a key stays hidden behind
// the first until RemoveKey takes that away. Neither key nor value may point into this section's
// own block: they are still read after realloc may have moved it.
int32_t CIniSection::SetRaw(const char* key, const char* value)
{
    if (key == nullptr)
        return -4;
    if (value == nullptr)
        return -5;
    if (!m_bWritable)
        return -2;
    size_t keyLength = std::strlen(key);
    size_t valueLength = std::strlen(value);
    // Two length bytes, two NULs and the line feed make 5: key "ab" with value "12" needs 9 bytes
    // and is padded to 10. As padded lengths are even, the longest record is 65534 bytes.
    size_t length = keyLength + valueLength + 5;
    length += length & 1;
    if (length > kMaxRecord)
        return -5; // does not fit the record's length field
    size_t used = (size_t)(m_pEnd - m_pFirst);
    if ((size_t)m_nCapacity - used < length)
    {
        size_t nameRecord = (size_t)(m_pFirst - m_pBlock);
        size_t blockSize = nameRecord + (size_t)m_nCapacity;
        // Doubling keeps repeated appends cheap; a record too large even for that gets exactly its
        // size. With an 18-byte block, a 6-byte name record, 8 bytes used and 8 wanted, the block
        // grows to 36 and the capacity to 30.
        size_t grown = blockSize * 2;
        if (grown < nameRecord + used + length)
            grown = nameRecord + used + length;
        if (grown > INT32_MAX)
            return -3;
        BYTE* block = static_cast<BYTE*>(std::realloc(m_pBlock, grown));
        if (block == nullptr)
        {
            // A failed realloc leaves the old block in place, so the entries set so far remain;
            // the mark makes CIniStore::Save refuse the file.
            m_bIncomplete = true;
            return -3;
        }
        m_pBlock = block;
        m_pName = reinterpret_cast<char*>(block + 2);
        m_pFirst = block + nameRecord;
        m_pEnd = m_pFirst + used;
        m_nCapacity = (int32_t)(grown - nameRecord);
    }
    BYTE* p = m_pEnd;
    WriteLe16(p, (uint32_t)length);
    std::memcpy(p + 2, key, keyLength + 1);
    std::memcpy(p + 3 + keyLength, value, valueLength + 1);
    p[4 + keyLength + valueLength] = '\n';
    if (keyLength + valueLength + 5 < length)
        p[length - 1] = 0;
    // Moved only once the record is complete, so that a walk never meets a half-written one.
    m_pEnd += length;
    return 1;
}

int32_t CIniSection::SetFormatted(const char* key, const char* format, ...)
{
    if (key == nullptr)
        return -4;
    // Longer text is cut to 127 characters. The longest use here, eight numbers of up to 11
    // characters with 7 spaces, needs 95.
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return SetRaw(key, text);
}

int32_t CIniSection::SetInt(const char* key, int32_t value)
{
    return SetFormatted(key, "%d", value);
}

int32_t CIniSection::SetBool(const char* key, bool value)
{
    if (key == nullptr)
        return -4;
    return SetRaw(key, value ? "1" : "0");
}

int32_t CIniSection::SetDword(const char* key, DWORD value)
{
    return SetFormatted(key, "%u", value);
}

int32_t CIniSection::SetDouble(const char* key, double value)
{
    if (key == nullptr)
        return -4;
    char text[40];
    FormatDouble(value, text, sizeof text, 15);
    return SetRaw(key, text);
}

int32_t CIniSection::SetString(const char* key, const CWString& value)
{
    if (key == nullptr)
        return -4;
    char* text = value.ToAnsi();
    if (text == nullptr)
    {
        m_bIncomplete = true; // no memory for the 8-bit text
        return -5;
    }
    int32_t result = SetRaw(key, text);
    delete[] text;
    return result;
}

int32_t CIniSection::SetRectLTRB(const char* key, const RECT& rect)
{
    int32_t values[4] = {rect.left, rect.top, rect.right, rect.bottom};
    return SetInts4(key, values);
}

int32_t CIniSection::SetRect(const char* key, const RECT& rect)
{
    // The inverse of GetRect: 10, 20, 110, 70 is written as "10 20 100 50". Unsigned differences
    // that wrap come back to the same edges when GetRect adds them.
    int32_t values[4] = {rect.left, rect.top, (int32_t)((uint32_t)rect.right - (uint32_t)rect.left),
                         (int32_t)((uint32_t)rect.bottom - (uint32_t)rect.top)};
    return SetInts4(key, values);
}

int32_t CIniSection::SetColor(const char* key, COLORREF color)
{
    return SetFormatted(key, "%d %d %d", GetRValue(color), GetGValue(color), GetBValue(color));
}

int32_t CIniSection::SetPoint(const char* key, const POINT& point)
{
    return SetFormatted(key, "%d %d", point.x, point.y);
}

int32_t CIniSection::SetInts4(const char* key, const int32_t values[4])
{
    if (key == nullptr)
        return -4;
    return SetFormatted(key, "%d %d %d %d", values[0], values[1], values[2], values[3]);
}

int32_t CIniSection::SetInts8(const char* key, const int32_t values[8])
{
    if (key == nullptr)
        return -4;
    return SetFormatted(key, "%d %d %d %d %d %d %d %d", values[0], values[1], values[2], values[3], values[4],
                        values[5], values[6], values[7]);
}

int32_t CIniSection::SetBinary(const char* key, const BYTE* data, int32_t count)
{
    if (key == nullptr || data == nullptr || count <= 0)
        return -4;
    // Two digits a byte and the NUL. SetRaw still refuses a text too long for a record: with a
    // one-letter key, 32764 bytes are the most that fit.
    char* text = static_cast<char*>(std::malloc((size_t)count * 2 + 1));
    if (text == nullptr)
    {
        m_bIncomplete = true;
        return -5;
    }
    static const char kDigits[] = "0123456789abcdef";
    for (int32_t i = 0; i < count; ++i)
    {
        text[2 * i] = kDigits[data[i] >> 4];
        text[2 * i + 1] = kDigits[data[i] & 0xF];
    }
    text[(size_t)count * 2] = 0;
    int32_t result = SetRaw(key, text);
    std::free(text);
    return result;
}

int32_t CIniSection::SetIntList(const char* key, const int32_t* values, int32_t count)
{
    if (key == nullptr)
        return -4;
    if (values == nullptr || count <= 0)
        return -5;
    // Each number takes at most 11 characters, as in -2147483648, and a space; the count is one
    // more number. So snprintf never cuts the text and at stays below size.
    size_t size = ((size_t)count + 1) * 12 + 1;
    char* text = static_cast<char*>(std::malloc(size));
    if (text == nullptr)
    {
        m_bIncomplete = true;
        return -6;
    }
    size_t at = (size_t)std::snprintf(text, size, "%d", count);
    for (int32_t i = 0; i < count; ++i)
        at += (size_t)std::snprintf(text + at, size - at, " %d", values[i]);
    int32_t result = SetRaw(key, text);
    std::free(text);
    return result;
}

int32_t CIniSection::RemoveKey(const char* key)
{
    if (key == nullptr)
        return -4;
    if (!m_bWritable)
        return -2;
    BYTE* record = const_cast<BYTE*>(FindRecord(key));
    if (record == nullptr)
        return -1;
    uint32_t length = ReadLe16(record);
    // The records behind close the gap, and the areas may overlap, hence memmove. If the key was
    // set twice, the second entry is now the one found.
    std::memmove(record, record + length, (size_t)(m_pEnd - (record + length)));
    m_pEnd -= length;
    return 1;
}

int32_t CIniSection::Clear()
{
    if (!m_bWritable)
        return -2;
    // Only the end moves back: the block and its capacity stay for new entries, and m_bIncomplete
    // keeps its value.
    m_pEnd = m_pFirst;
    return 1;
}
