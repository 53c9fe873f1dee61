// Growable byte buffer in which the signed score file is read and built: a block, its capacity, the
// position where the next bytes go and the written length (the largest position reached).
#pragma once

#include "platform/Types.h"

#include <cstddef>

class CScoreFileBuffer
{
public:
    BYTE* m_pData = nullptr;
    size_t m_nCapacity = 0;
    size_t m_nPosition = 0;
    size_t m_nLength = 0;

    // The largest block the buffer grows to.
    static constexpr size_t MAX_CAPACITY = 0x7FFFFFFF;

    CScoreFileBuffer() = default;
    CScoreFileBuffer(const CScoreFileBuffer&) = delete;
    CScoreFileBuffer& operator=(const CScoreFileBuffer&) = delete;
    ~CScoreFileBuffer();

    // Writes size bytes at the position and moves past them. The capacity doubles until they fit; false
    // (nothing changed) when it cannot.
    bool Append(const void* data, size_t size);
    bool AppendText(const char* text);
    bool AppendChar(char ch) { return Append(&ch, 1); }
    // Appends size zero bytes, at most 1024 at a time; false when memory runs out on the way.
    bool Reserve(size_t size);
    // Position and length back to 0; the block stays.
    void Empty();
    void Rewind() { m_nPosition = 0; }

    const BYTE* GetData() const { return m_pData; }
    size_t GetLength() const { return m_nLength; }

private:
    bool Grow(size_t needed);
};
