// Growable array over one contiguous block.
//
// New elements are zero-filled and then value-initialised in place, so plain records come up all zero;
// a type with a user-provided default constructor must initialise its own members. Elements removed by
// shrinking or by RemoveAt are destroyed. When the block grows, trivially copyable elements are moved by
// raw copy; other types are move-constructed into the new block and the old objects destroyed, so a type
// whose move constructor steals its buffer keeps that buffer unchanged.
//
// Allocation failures are not reported: an operation that cannot get memory leaves the array as it was.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class CDynArray
{
public:
    T* m_pData = nullptr;
    int32_t m_nSize = 0;
    int32_t m_nMaxSize = 0;
    int32_t m_nGrowBy = 0; // 0: automatic step

    CDynArray() = default;
    CDynArray(const CDynArray&) = delete;
    CDynArray& operator=(const CDynArray&) = delete;

    // Takes the other array's block; the other array is left empty.
    CDynArray(CDynArray&& other) noexcept
        : m_pData(other.m_pData), m_nSize(other.m_nSize), m_nMaxSize(other.m_nMaxSize),
          m_nGrowBy(other.m_nGrowBy)
    {
        other.m_pData = nullptr;
        other.m_nSize = 0;
        other.m_nMaxSize = 0;
    }

    CDynArray& operator=(CDynArray&& other) noexcept
    {
        if (this != &other)
        {
            DestroyRange(0, m_nSize);
            ::operator delete(m_pData);
            m_pData = other.m_pData;
            m_nSize = other.m_nSize;
            m_nMaxSize = other.m_nMaxSize;
            m_nGrowBy = other.m_nGrowBy;
            other.m_pData = nullptr;
            other.m_nSize = 0;
            other.m_nMaxSize = 0;
        }
        return *this;
    }

    ~CDynArray()
    {
        DestroyRange(0, m_nSize);
        ::operator delete(m_pData);
    }

    int32_t GetSize() const { return m_nSize; }
    T& operator[](int32_t index)
    {
        assert(index >= 0 && index < m_nSize);
        return m_pData[index];
    }
    const T& operator[](int32_t index) const
    {
        assert(index >= 0 && index < m_nSize);
        return m_pData[index];
    }
    T* begin() { return m_pData; }
    T* end() { return m_pData + m_nSize; }
    const T* begin() const { return m_pData; }
    const T* end() const { return m_pData + m_nSize; }

    // Resizes to n elements; a growBy other than -1 is stored first.
    void SetSize(int32_t n, int32_t growBy = -1)
    {
        if (growBy != -1)
            m_nGrowBy = growBy;
        assert(n >= 0);
        if (n < 0)
            return;
        if (n == 0)
        {
            DestroyRange(0, m_nSize);
            ::operator delete(m_pData);
            m_pData = nullptr;
            m_nSize = 0;
            m_nMaxSize = 0;
            return;
        }
        if (m_pData == nullptr)
        {
            T* block = Allocate(n);
            if (block == nullptr)
                return;
            m_pData = block;
            m_nMaxSize = n;
            m_nSize = 0;
            ConstructRange(0, n);
            m_nSize = n;
            return;
        }
        if (n <= m_nMaxSize)
        {
            if (n > m_nSize)
                ConstructRange(m_nSize, n);
            else if (n < m_nSize)
                DestroyRange(n, m_nSize);
            m_nSize = n;
            return;
        }
        int32_t step = m_nGrowBy;
        if (step == 0)
        {
            step = m_nSize / 8;
            if (step < 4)
                step = 4;
            else if (step > 1024)
                step = 1024;
        }
        int64_t wanted = (int64_t)m_nMaxSize + step;
        if (wanted > INT32_MAX)
            wanted = INT32_MAX;
        int32_t capacity = n > wanted ? n : (int32_t)wanted;
        T* block = Allocate(capacity);
        if (block == nullptr)
            return;
        Relocate(block, m_pData, m_nSize);
        ::operator delete(m_pData);
        m_pData = block;
        m_nMaxSize = capacity;
        ConstructRange(m_nSize, n);
        m_nSize = n;
    }

    // Inserts count copies of value before index; an index at or past the end grows the array, and the
    // places between the old end and the index stay zero. Plain element types only.
    void InsertAt(int32_t index, T value, int32_t count = 1)
    {
        static_assert(std::is_trivially_copyable_v<T>, "InsertAt moves elements by raw copy");
        assert(index >= 0 && count >= 0);
        if (index < 0 || count <= 0)
            return;
        int32_t oldSize = m_nSize;
        if (index < oldSize)
        {
            SetSize(oldSize + count);
            if (m_nSize != oldSize + count)
                return;
            std::memmove(static_cast<void*>(m_pData + index + count), m_pData + index,
                         (size_t)(oldSize - index) * sizeof(T));
            std::memset(static_cast<void*>(m_pData + index), 0, (size_t)count * sizeof(T));
        }
        else
        {
            SetSize(index + count);
            if (m_nSize != index + count)
                return;
        }
        for (int32_t i = 0; i < count; ++i)
            m_pData[index + i] = value;
    }

    // Removes count elements starting at index; the capacity and the block stay.
    void RemoveAt(int32_t index, int32_t count = 1)
    {
        assert(index >= 0 && count >= 0 && index + count <= m_nSize);
        if (index < 0 || count <= 0 || count > m_nSize - index)
            return;
        DestroyRange(index, index + count);
        int32_t tail = m_nSize - index - count;
        if (tail > 0)
        {
            if constexpr (std::is_trivially_copyable_v<T>)
            {
                std::memmove(static_cast<void*>(m_pData + index), m_pData + index + count,
                             (size_t)tail * sizeof(T));
            }
            else
            {
                for (int32_t i = index; i < index + tail; ++i)
                {
                    ::new (static_cast<void*>(m_pData + i)) T(std::move(m_pData[i + count]));
                    m_pData[i + count].~T();
                }
            }
        }
        m_nSize -= count;
    }

    // Visits the elements in order and keeps those for which keep returns true, moved together in one
    // pass; the others are destroyed. The capacity and the block stay.
    template <class F>
    void KeepIf(F keep)
    {
        int32_t kept = 0;
        for (int32_t i = 0; i < m_nSize; ++i)
        {
            if (!keep(m_pData[i]))
                continue;
            if (kept != i)
                m_pData[kept] = std::move(m_pData[i]);
            ++kept;
        }
        DestroyRange(kept, m_nSize);
        m_nSize = kept;
    }

    // Assigns value at index, first growing the array to index + 1 elements when it is shorter.
    void SetAtGrow(int32_t index, T value)
    {
        assert(index >= 0);
        if (index < 0)
            return;
        if (index >= m_nSize)
        {
            SetSize(index + 1);
            if (index >= m_nSize)
                return;
        }
        m_pData[index] = std::move(value);
    }

    // Appends value; returns its index, or -1 when memory ran out.
    int32_t Add(T value)
    {
        int32_t index = m_nSize;
        SetSize(index + 1);
        if (m_nSize != index + 1)
            return -1;
        m_pData[index] = std::move(value);
        return index;
    }

private:
    static T* Allocate(int32_t count)
    {
        return static_cast<T*>(::operator new((size_t)count * sizeof(T), std::nothrow));
    }

    void ConstructRange(int32_t from, int32_t to)
    {
        std::memset(static_cast<void*>(m_pData + from), 0, (size_t)(to - from) * sizeof(T));
        if constexpr (!std::is_trivially_default_constructible_v<T>)
        {
            for (int32_t i = from; i < to; ++i)
                ::new (static_cast<void*>(m_pData + i)) T();
        }
    }

    void DestroyRange(int32_t from, int32_t to)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (int32_t i = from; i < to; ++i)
                m_pData[i].~T();
        }
    }

    static void Relocate(T* to, T* from, int32_t count)
    {
        if (count <= 0)
            return;
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            std::memcpy(static_cast<void*>(to), from, (size_t)count * sizeof(T));
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
            {
                ::new (static_cast<void*>(to + i)) T(std::move(from[i]));
                from[i].~T();
            }
        }
    }
};
