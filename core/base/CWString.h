// Heap string of UTF-16 code units. It always has a buffer of exactly length + 1 characters (an empty
// string holds only the terminator); the length is found by scanning. Converts to and from the 8-bit
// code page of CodePage.h. Out of memory is not reported: the string then keeps its old text.
#pragma once

#include "platform/Types.h"

#include <cstdarg>

class CWString
{
public:
    WCHAR* m_pData;
    char* m_pAnsi; // the copy made by GetAnsi, or null

    CWString();
    CWString(const CWString& other);
    // Takes the other string's buffer; the other string is left empty.
    CWString(CWString&& other) noexcept;
    CWString(const WCHAR* text);
    // n copies of ch; n of 0 or less gives the empty string.
    CWString(WCHAR ch, int32_t n);
    virtual ~CWString();

    // Makes room for n characters plus the terminator (at index n) for direct writing.
    WCHAR* AllocBuffer(int32_t n);
    // Fixes the length after direct writing; n below 0 means up to the first terminator.
    void ReleaseBuffer(int32_t n = -1);

    CWString& operator=(const CWString& other);
    CWString& operator=(CWString&& other) noexcept;
    CWString& operator=(const WCHAR* text);
    // Replaces the text with count characters of source; returns the new terminator.
    WCHAR* AssignCopy(int32_t count, const WCHAR* source);
    // Replaces the text with 8-bit text converted from the code page.
    void AssignAnsi(const char* text);
    // Sets the text to a followed by b.
    void ConcatCopy(const WCHAR* a, const WCHAR* b);
    CWString& operator+=(const WCHAR* text);
    CWString& operator+=(const CWString& text);
    CWString& operator+=(WCHAR ch);
    // Makes the string empty, keeping its buffer.
    void Empty();

    // printf-style formatting. The wide format is converted to 8-bit text first, so it may hold only
    // conversions of numbers and characters (no %s / %ls).
    void Format(const WCHAR* format, ...);
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);

    bool IsEmpty() const { return m_pData[0] == 0; }
    int32_t GetLength() const;
    const WCHAR* GetString() const { return m_pData; }
    // Index 0 to the length (the length gives the terminator).
    WCHAR GetAt(int32_t index) const;
    // Index of ch at or after start, or -1.
    int32_t Find(WCHAR ch, int32_t start = 0) const;
    CWString Left(int32_t n) const;
    CWString Right(int32_t n) const;
    CWString Mid(int32_t first, int32_t count) const;
    CWString Mid(int32_t first) const;

    // A new 8-bit copy (length + 1 bytes, delete[] by the caller).
    char* ToAnsi() const;
    // An 8-bit copy owned by the string, valid until the next GetAnsi.
    const char* GetAnsi();

    friend CWString operator+(const CWString& a, const WCHAR* b);
    friend CWString operator+(const WCHAR* a, const CWString& b);
    friend CWString operator+(const CWString& a, const CWString& b);

private:
    // Replaces the text with a[0..na) followed by b[0..nb); the sources may lie in the old buffer.
    bool Replace(const WCHAR* a, size_t na, const WCHAR* b = nullptr, size_t nb = 0);
};

bool operator==(const CWString& a, const CWString& b);
bool operator!=(const CWString& a, const CWString& b);
bool operator!=(const CWString& a, const WCHAR* b);
bool operator!=(const WCHAR* a, const CWString& b);

// Length of a wide text (0 for null).
size_t WideLength(const WCHAR* text);
// Compares code unit by code unit: <0, 0 or >0 (null counts as the empty text).
int WideCompare(const WCHAR* a, const WCHAR* b);

// Whether a wide text can be read: false for null. Memory is not probed on this platform.
bool IsReadableString(const WCHAR* text, int32_t limit);
