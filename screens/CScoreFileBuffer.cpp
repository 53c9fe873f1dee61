/*
 * Holds the score file's bytes: writes go in at the position, the block doubles when they do not
 * fit, and the length keeps the furthest position reached.
 */
#include "screens/CScoreFileBuffer.h"

#include <cstring>
#include <new>

CScoreFileBuffer::~CScoreFileBuffer()
{
    delete[] m_pData;
}

bool CScoreFileBuffer::Grow(size_t needed)
{
    if (needed <= m_nCapacity)
        return true;
    if (needed > MAX_CAPACITY)
        return false;
    size_t capacity = m_nCapacity == 0 ? 1 : m_nCapacity;
    // Needing 5 bytes from a capacity of 1 goes 2, 4, 8.
    while (capacity < needed)
        capacity *= 2;
    BYTE* block = new (std::nothrow) BYTE[capacity];
    if (block == nullptr)
        return false;
    if (m_nLength > 0)
        std::memcpy(block, m_pData, m_nLength);
    delete[] m_pData;
    m_pData = block;
    m_nCapacity = capacity;
    return true;
}

bool CScoreFileBuffer::Append(const void* data, size_t size)
{
    if (size == 0)
        return true;
    // The limit is tested by subtraction, so a huge size cannot wrap the sum handed to Grow.
    if (data == nullptr || size > MAX_CAPACITY - m_nPosition || !Grow(m_nPosition + size))
        return false;
    std::memcpy(m_pData + m_nPosition, data, size);
    m_nPosition += size;
    // After a Rewind the bytes overwrite old ones, and the length grows only once the position
    // passes it.
    if (m_nPosition > m_nLength)
        m_nLength = m_nPosition;
    return true;
}

bool CScoreFileBuffer::AppendText(const char* text)
{
    return text == nullptr || Append(text, std::strlen(text));
}

bool CScoreFileBuffer::Reserve(size_t size)
{
    static const BYTE kZeros[1024] = {};
    if (size > MAX_CAPACITY - m_nPosition)
        return false;
    while (size > 0)
    {
        size_t step = size < sizeof kZeros ? size : sizeof kZeros;
        if (!Append(kZeros, step))
            return false;
        size -= step;
    }
    return true;
}

void CScoreFileBuffer::Empty()
{
    m_nPosition = 0;
    m_nLength = 0;
}
