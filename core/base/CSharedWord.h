// A 32-bit word that both threads of the application read and write whole, without a lock; copies take
// the current value.
#pragma once

#include <atomic>

template <class T>
class CSharedWord
{
public:
    CSharedWord(T value = T()) : m_Value(value) {}
    CSharedWord(const CSharedWord& other) : m_Value(other.m_Value.load()) {}
    CSharedWord& operator=(const CSharedWord& other)
    {
        m_Value.store(other.m_Value.load());
        return *this;
    }
    CSharedWord& operator=(T value)
    {
        m_Value.store(value);
        return *this;
    }
    operator T() const { return m_Value.load(); }
    // Stores desired when the word holds expected; otherwise expected receives the word.
    bool CompareExchange(T& expected, T desired)
    {
        return m_Value.compare_exchange_strong(expected, desired);
    }

private:
    std::atomic<T> m_Value;
};
