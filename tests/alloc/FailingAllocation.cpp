#include "tests/alloc/FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> g_bArmed{false};
std::atomic<long> g_nFailAt{0};
std::atomic<long> g_nCount{0};
thread_local bool t_bSpared = false;

// True when this allocation is the one to fail.
bool CountAndFail()
{
    if (!g_bArmed.load() || t_bSpared)
        return false;
    return ++g_nCount == g_nFailAt.load();
}

void* Allocate(std::size_t size)
{
    return std::malloc(size ? size : 1);
}
} // namespace

void ArmFailingAllocation(long n)
{
    t_bSpared = true;
    g_nCount = 0;
    g_nFailAt = n;
    g_bArmed = true;
}

void DisarmFailingAllocation()
{
    g_bArmed = false;
}

long CountedAllocations()
{
    return g_nCount.load();
}

void* operator new(std::size_t size)
{
    void* p = CountAndFail() ? nullptr : Allocate(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CountAndFail() ? nullptr : Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return CountAndFail() ? nullptr : Allocate(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
