// One named section of a settings file: a run of entry records, each a key and its value as 8-bit text.
//
// Entry record: u16 length (little-endian, counting itself and the pad byte), key, NUL, value, NUL,
// line feed, and one zero pad byte when the length would otherwise be odd.
//
// A section read from a file is a read-only window onto the file image; a writable section (made by the
// store) owns a malloc block that starts with a small name record of its own. Lookups are byte for byte
// and the first entry of a key wins; setting a key appends and never replaces.
//
// Results: setters give 1, or -2 read-only, -3 no memory to grow, -4 null key, -5 null or unusable value.
#pragma once

#include "core/base/CDynArray.h"
#include "core/base/CWString.h"
#include "platform/Types.h"

#include <vector>

class CIniSection
{
public:
    char* m_pName = nullptr;
    BYTE* m_pBlock = nullptr; // owned when writable, else the section record's payload in the image
    BYTE* m_pFirst = nullptr; // first entry record
    BYTE* m_pEnd = nullptr;   // end of the used entry records
    int32_t m_nCapacity = 0;  // bytes for entry records from m_pFirst
    int32_t m_nFile = -1;
    BOOL m_bWritable = FALSE;
    // A value set here could not be stored for lack of memory: the section is not what was set.
    bool m_bIncomplete = false;

    // The longest name whose section record ("[" name "]" NUL LF, padded to even) fits a record's u16
    // length. A section's name is never longer, so that every section can be written to a file.
    static constexpr size_t MAX_NAME_LENGTH = 0xFFFF - 7;

    CIniSection() = default;
    CIniSection(const CIniSection&) = delete;
    CIniSection& operator=(const CIniSection&) = delete;
    ~CIniSection();

    // A writable section named name holding a copy of entryBytes bytes of entry records and room for
    // spare more bytes (the block is at least name length + 16 bytes past the entries). Null when out
    // of memory or when the name is too long for a record.
    static CIniSection* NewWritable(const char* name, const BYTE* entries, int32_t entryBytes, int32_t spare);

    // The keys of the entries in order (a key set twice is listed twice), as far as lookups reach.
    std::vector<const char*> GetKeys() const;

    // Getters: a missing key leaves every output unchanged.
    const char* FindValue(const char* key) const;
    int32_t GetInt(const char* key, int32_t def) const;
    // "0x" (lower-case x) selects hexadecimal, anything else decimal; "-1" gives 0xFFFFFFFF.
    DWORD GetDword(const char* key, DWORD def) const;
    double GetDouble(const char* key, double def) const;
    // True when the value starts with '1' or is yes / on / true in any case.
    bool GetBool(const char* key, bool def) const;
    bool GetString(const char* key, CWString* out) const;
    // "x y w h".
    bool GetRect(const char* key, RECT* out) const;
    // "left top right bottom".
    bool GetRectLTRB(const char* key, RECT* out) const;
    // "r g b", each part kept to its low 8 bits.
    bool GetColor(const char* key, COLORREF* out) const;
    bool GetPoint(const char* key, POINT* out) const;
    bool GetInts4(const char* key, int32_t out[4]) const;
    bool GetInts8(const char* key, int32_t out[8]) const;
    // Hexadecimal with or without "0x".
    DWORD GetHex(const char* key, DWORD def) const;
    // The keys "x", "y", "w" and "h", each 0 when missing.
    void GetRectXYWH(RECT* out) const;
    // Lists start with their count n; numbers missing from the text read as 0, and a count above 65535
    // (more than a record can hold) reads as 65535.
    // "n v1 ... vn". With *count 0 a new int[n] (delete[] by the caller) is stored in *buffer; otherwise
    // *count must be at least n and is lowered to n.
    bool GetIntArray(const char* key, int32_t** buffer, int32_t* count) const;
    // "n v1 ... vn"; the array is emptied first.
    bool GetIntList(const char* key, CDynArray<int32_t>* out) const;
    // "n x1 y1 ... xn yn"; the array is emptied first.
    bool GetPointList(const char* key, CDynArray<POINT>* out) const;
    // Pairs of hexadecimal digits. Capacity 0 (or a null *buffer) stores a new BYTE[size] (delete[] by the
    // caller) in *buffer. Returns the size, or -1 missing key, -2 capacity too small, -3 no memory.
    int32_t GetBinary(const char* key, BYTE** buffer, int32_t capacity) const;

    // Setters: each appends one entry record.
    int32_t SetRaw(const char* key, const char* value);
    int32_t SetInt(const char* key, int32_t value);
    int32_t SetBool(const char* key, bool value);
    int32_t SetDword(const char* key, DWORD value);
    // 15 significant digits, C locale ("%.15g").
    int32_t SetDouble(const char* key, double value);
    int32_t SetString(const char* key, const CWString& value);
    int32_t SetRectLTRB(const char* key, const RECT& rect);
    int32_t SetRect(const char* key, const RECT& rect);
    int32_t SetColor(const char* key, COLORREF color);
    int32_t SetPoint(const char* key, const POINT& point);
    int32_t SetInts4(const char* key, const int32_t values[4]);
    int32_t SetInts8(const char* key, const int32_t values[8]);
    // Two lower-case hexadecimal digits a byte. -4 for a null key, null bytes or a count of 0; -5 no memory.
    int32_t SetBinary(const char* key, const BYTE* data, int32_t count);
    // "n v1 ... vn". -4 null key; -5 null values or a count of 0; -6 no memory.
    int32_t SetIntList(const char* key, const int32_t* values, int32_t count);

    // Removes the first entry of the key: 1, or -4 null key, -2 read-only, -1 missing key.
    int32_t RemoveKey(const char* key);
    // Empties a writable section: 1, or -2.
    int32_t Clear();

    // Whether a record of the given length (at least 3 and inside its area) holds a key and a value, each
    // ended by a NUL inside the record.
    static bool HoldsKeyAndValue(const BYTE* record, uint32_t length);

    // Bytes of entry records in use.
    int32_t GetUsedBytes() const { return (int32_t)(m_pEnd - m_pFirst); }

private:
    // The entry record at p when it is whole and inside the used records, else null.
    const BYTE* RecordAt(const BYTE* p) const;
    // The first entry record of the key, or null.
    const BYTE* FindRecord(const char* key) const;
    int32_t ReadInts(const char* key, int32_t* out, int count) const;
    // -4 for a null key, else SetRaw of the formatted text (at most 127 characters).
    int32_t SetFormatted(const char* key, const char* format, ...) __attribute__((format(printf, 3, 4)));
};
