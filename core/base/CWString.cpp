/*
 * Implements a wide string that owns a malloc buffer and finds its length by scanning for the
 * terminator. Assigning, joining and formatting fill a complete new buffer and only then free the
 * old one, so sources may point into the string itself and a failed allocation leaves the text
 * alone. Direct writing works in place instead: AllocBuffer resizes, the caller fills the buffer,
 * and ReleaseBuffer settles the length. The 8-bit copy behind GetAnsi is a separate buffer that is
 * not updated when the text changes.
 */
#include "core/base/CWString.h"

#include "core/base/CodePage.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
const WCHAR kEmpty[1] = {0};

WCHAR* NewBuffer(size_t chars)
{
    // Must stay malloc: these buffers are later resized with realloc and released with free.
    return static_cast<WCHAR*>(std::malloc((chars + 1) * sizeof(WCHAR)));
}
} // namespace

size_t WideLength(const WCHAR* text)
{
    size_t n = 0;
    if (text != nullptr)
    {
        while (text[n] != 0)
            ++n;
    }
    return n;
}

int WideCompare(const WCHAR* a, const WCHAR* b)
{
    if (a == nullptr)
        a = kEmpty;
    if (b == nullptr)
        b = kEmpty;
    for (;; ++a, ++b)
    {
        // The first differing unit decides. A text that is the beginning of a longer one sorts
        // first, because its terminator 0 is the smaller unit: "ab" against "abc" gives -1.
        if (*a != *b)
            return *a < *b ? -1 : 1;
        if (*a == 0)
            return 0;
    }
}

bool IsReadableString(const WCHAR* text, int32_t limit)
{
    (void)limit;
    return text != nullptr;
}

CWString::CWString() : m_pData(NewBuffer(0)), m_pAnsi(nullptr)
{
    if (m_pData != nullptr)
        m_pData[0] = 0;
}

CWString::CWString(const CWString& other) : CWString()
{
    Replace(other.m_pData, WideLength(other.m_pData));
}

CWString::CWString(CWString&& other) noexcept : m_pData(other.m_pData), m_pAnsi(other.m_pAnsi)
{
    other.m_pAnsi = nullptr;
    // The moved-from string gets an empty buffer of its own, so it can still be read and assigned.
    other.m_pData = NewBuffer(0);
    if (other.m_pData != nullptr)
        other.m_pData[0] = 0;
}

CWString::CWString(const WCHAR* text) : CWString()
{
    Replace(text, WideLength(text));
}

CWString::CWString(WCHAR ch, int32_t n) : CWString()
{
    if (n <= 0)
        return;
    WCHAR* p = AllocBuffer(n);
    if (p == nullptr)
        return;
    // AllocBuffer has already written the terminator at index n, so only the characters are left
    // to fill.
    for (int32_t i = 0; i < n; ++i)
        p[i] = ch;
}

CWString::~CWString()
{
    std::free(m_pData);
    std::free(m_pAnsi);
}

bool CWString::Replace(const WCHAR* a, size_t na, const WCHAR* b, size_t nb)
{
    WCHAR* fresh = NewBuffer(na + nb);
    if (fresh == nullptr)
        return false;
    // A null source is allowed only with a count of 0, which skips its memcpy.
    if (na > 0)
        std::memcpy(fresh, a, na * sizeof(WCHAR));
    if (nb > 0)
        std::memcpy(fresh + na, b, nb * sizeof(WCHAR));
    fresh[na + nb] = 0;
    std::free(m_pData);
    m_pData = fresh;
    return true;
}

// Resizes with realloc, so the old text is kept up to the new size, but pointers taken from the
// string earlier may no longer be valid. When growing, the characters past the old terminator are
// unset until the caller writes them. On failure it returns null and the old buffer stays in
// place.
WCHAR* CWString::AllocBuffer(int32_t n)
{
    if (n < 0)
        n = 0;
    WCHAR* grown = static_cast<WCHAR*>(std::realloc(m_pData, ((size_t)n + 1) * sizeof(WCHAR)));
    if (grown == nullptr)
        return nullptr;
    m_pData = grown;
    m_pData[n] = 0;
    return m_pData;
}

void CWString::ReleaseBuffer(int32_t n)
{
    // A given n must not exceed the size passed to AllocBuffer. The terminator then fits even if
    // realloc fails and the larger buffer is kept.
    size_t length = n < 0 ? WideLength(m_pData) : (size_t)n;
    WCHAR* fitted = static_cast<WCHAR*>(std::realloc(m_pData, (length + 1) * sizeof(WCHAR)));
    if (fitted != nullptr)
        m_pData = fitted;
    m_pData[length] = 0;
}

CWString& CWString::operator=(const CWString& other)
{
    if (other.m_pData != m_pData)
        Replace(other.m_pData, WideLength(other.m_pData));
    return *this;
}

CWString& CWString::operator=(CWString&& other) noexcept
{
    // Swaps both buffers instead of freeing: the other string takes over this one's old text and
    // releases it when it is destroyed. Assigning a string to itself changes nothing.
    WCHAR* data = m_pData;
    char* ansi = m_pAnsi;
    m_pData = other.m_pData;
    m_pAnsi = other.m_pAnsi;
    other.m_pData = data;
    other.m_pAnsi = ansi;
    return *this;
}

CWString& CWString::operator=(const WCHAR* text)
{
    Replace(text, WideLength(text));
    return *this;
}

WCHAR* CWString::AssignCopy(int32_t count, const WCHAR* source)
{
    if (count < 0 || source == nullptr)
        count = 0;
    // If the copy fails, the old text is still there, so the result is the old text's terminator.
    if (!Replace(source, (size_t)count))
        return m_pData + WideLength(m_pData);
    return m_pData + count;
}

void CWString::AssignAnsi(const char* text)
{
    size_t n = text == nullptr ? 0 : std::strlen(text);
    WCHAR* fresh = NewBuffer(n);
    if (fresh == nullptr)
        return;
    // The code page gives one wide character per byte, so n sizes both texts. The 8-bit copy is
    // not freed here, so text may be this string's own GetAnsi result.
    AnsiToWide(text, n, fresh);
    fresh[n] = 0;
    std::free(m_pData);
    m_pData = fresh;
}

void CWString::ConcatCopy(const WCHAR* a, const WCHAR* b)
{
    Replace(a, WideLength(a), b, WideLength(b));
}

CWString& CWString::operator+=(const WCHAR* text)
{
    Replace(m_pData, WideLength(m_pData), text, WideLength(text));
    return *this;
}

CWString& CWString::operator+=(const CWString& text)
{
    return *this += text.m_pData;
}

CWString& CWString::operator+=(WCHAR ch)
{
    Replace(m_pData, WideLength(m_pData), &ch, 1);
    return *this;
}

void CWString::Empty()
{
    m_pData[0] = 0;
}

void CWString::Format(const WCHAR* format, ...)
{
    size_t n = WideLength(format);
    char* narrow = static_cast<char*>(std::malloc(n + 1));
    if (narrow == nullptr)
        return;
    // The count n + 1 takes the terminator along. A null format is replaced by the empty text and
    // so gives an empty string.
    WideToAnsi(format == nullptr ? kEmpty : format, n + 1, narrow);
    va_list args;
    va_start(args, format);
    FormatV(narrow, args);
    va_end(args);
    std::free(narrow);
}

void CWString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CWString::FormatV(const char* format, va_list args)
{
    if (format == nullptr)
    {
        Replace(nullptr, 0);
        return;
    }
    // Formatting runs twice, first to measure and then to write. A va_list cannot be reused after
    // vsnprintf has read it, so the measuring pass works on a copy.
    va_list sizing;
    va_copy(sizing, args);
    int needed = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (needed < 0)
    {
        Replace(nullptr, 0);
        return;
    }
    char* text = static_cast<char*>(std::malloc((size_t)needed + 1));
    if (text == nullptr)
        return;
    int written = std::vsnprintf(text, (size_t)needed + 1, format, args);
    if (written < 0 || written > needed)
        written = 0;
    WCHAR* fresh = NewBuffer((size_t)written);
    if (fresh != nullptr)
    {
        AnsiToWide(text, (size_t)written, fresh);
        fresh[written] = 0;
        std::free(m_pData);
        m_pData = fresh;
    }
    std::free(text);
}

int32_t CWString::GetLength() const
{
    return (int32_t)WideLength(m_pData);
}

WCHAR CWString::GetAt(int32_t index) const
{
    assert(index >= 0 && index <= GetLength());
    // With asserts compiled out, a bad index gives 0, the same value as the terminator at index
    // length.
    if (index < 0 || index > GetLength())
        return 0;
    return m_pData[index];
}

int32_t CWString::Find(WCHAR ch, int32_t start) const
{
    assert(start >= 0);
    int32_t length = GetLength();
    // The search stops before the terminator, so looking for character 0 gives -1, as does a start
    // equal to the length.
    if (start < 0 || start >= length)
        return -1;
    for (int32_t i = start; i < length; ++i)
    {
        if (m_pData[i] == ch)
            return i;
    }
    return -1;
}

CWString CWString::Left(int32_t n) const
{
    int32_t length = GetLength();
    if (n >= length)
        return *this;
    CWString result;
    result.AssignCopy(n < 0 ? 0 : n, m_pData);
    return result;
}

CWString CWString::Right(int32_t n) const
{
    int32_t length = GetLength();
    if (n >= length)
        return *this;
    if (n < 0)
        n = 0;
    CWString result;
    // For "Hello" and n = 2 the copy starts at offset 3 and gives "lo".
    result.AssignCopy(n, m_pData + (length - n));
    return result;
}

CWString CWString::Mid(int32_t first, int32_t count) const
{
    int32_t length = GetLength();
    // The sums are done in 64 bits so that a large count cannot overflow: length 5, first 3 and
    // count INT32_MAX leave c = 2. A negative first becomes 0 without shortening count, so Mid(-2,
    // 3) gives the first three characters.
    int64_t f = first < 0 ? 0 : first;
    int64_t c = count < 0 ? 0 : count;
    if (length < f + c)
        c = length - f;
    // A start past the end made c negative above: length 5, first 7, count 1 gives -2, reset here
    // to 0 for an empty result.
    if (length < f)
        c = 0;
    if (first <= 0 && c == length)
        return *this;
    CWString result;
    if (c > 0)
        result.AssignCopy((int32_t)c, m_pData + f);
    return result;
}

CWString CWString::Mid(int32_t first) const
{
    // A negative first makes count larger than the length, and the other Mid cuts it back to the
    // whole string. With first near INT32_MIN it can exceed 32 bits, hence the clamp.
    int64_t count = (int64_t)GetLength() - first;
    return Mid(first, count > INT32_MAX ? INT32_MAX : (int32_t)count);
}

char* CWString::ToAnsi() const
{
    size_t n = WideLength(m_pData);
    char* out = new (std::nothrow) char[n + 1];
    if (out == nullptr)
        return nullptr;
    WideToAnsi(m_pData, n, out);
    out[n] = 0;
    return out;
}

const char* CWString::GetAnsi()
{
    size_t n = WideLength(m_pData);
    char* out = static_cast<char*>(std::realloc(m_pAnsi, n + 1));
    // A failed realloc leaves the earlier copy allocated, so that pointer, or null if there was
    // none, is returned.
    if (out == nullptr)
        return m_pAnsi;
    m_pAnsi = out;
    WideToAnsi(m_pData, n, m_pAnsi);
    m_pAnsi[n] = 0;
    return m_pAnsi;
}

CWString operator+(const CWString& a, const WCHAR* b)
{
    CWString result;
    result.ConcatCopy(a.m_pData, b);
    return result;
}

CWString operator+(const WCHAR* a, const CWString& b)
{
    CWString result;
    result.ConcatCopy(a, b.m_pData);
    return result;
}

CWString operator+(const CWString& a, const CWString& b)
{
    CWString result;
    result.ConcatCopy(a.m_pData, b.m_pData);
    return result;
}

bool operator==(const CWString& a, const CWString& b)
{
    return WideCompare(a.m_pData, b.m_pData) == 0;
}

bool operator!=(const CWString& a, const CWString& b)
{
    return WideCompare(a.m_pData, b.m_pData) != 0;
}

bool operator!=(const CWString& a, const WCHAR* b)
{
    return WideCompare(a.m_pData, b) != 0;
}

bool operator!=(const WCHAR* a, const CWString& b)
{
    return WideCompare(a, b.m_pData) != 0;
}
