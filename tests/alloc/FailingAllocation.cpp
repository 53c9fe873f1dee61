/*
 * Replaces the global operator new and delete with versions over malloc and free that can fail on
 * demand. Arming sets the shared atomics; each attempt then passes through CountAndFail, which
 * decides whether it counts and whether it fails. NewOrThrow turns a failure into a null, a call
 * of the new handler and another try, or std::bad_alloc.
 */
#include "tests/alloc/FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
std::atomic<bool> g_bArmed{false};
std::atomic<long> g_nFailAt{0};
std::atomic<long> g_nInRow{1};
std::atomic<long> g_nCount{0};
// The one thread counted, or none: every thread but the spared ones.
std::atomic<std::thread::id> g_CountedThread{std::thread::id()};
std::atomic<bool> g_bNullOnly{false};
thread_local bool t_bSpared = false;

// True when this allocation attempt (by a nothrow form or not) is one to fail.
bool CountAndFail(bool nothrow)
{
    if (!g_bArmed.load() || (g_bNullOnly.load() && !nothrow))
        return false;
    std::thread::id counted = g_CountedThread.load();
    // With a thread named, only that thread counts and the spared flag plays no part; otherwise
    // every thread without the flag counts.
    if (counted != std::thread::id() ? std::this_thread::get_id() != counted : t_bSpared)
        return false;
    long n = ++g_nCount, first = g_nFailAt.load();
    // With first 5 and inRow 2, attempts 5 and 6 fail and 7 succeeds. The subtraction keeps an
    // inRow of LONG_MAX from overflowing, as first + inRow would.
    return first > 0 && n >= first && n - first < g_nInRow.load();
}

void* Allocate(std::size_t size)
{
    // malloc(0) may return null, which the caller would take for a failure.
    return std::malloc(size ? size : 1);
}

void Arm(long n, long inRow, std::thread::id counted, bool nullOnly = false)
{
    // Disarmed first and armed last, so an allocation begun on another thread meanwhile does not
    // act on half-changed settings.
    g_bArmed = false;
    g_bNullOnly = nullOnly;
    g_nCount = 0;
    g_nFailAt = n;
    g_nInRow = inRow;
    g_CountedThread = counted;
    g_bArmed = true;
}
} // namespace

void ArmFailingAllocation(long n, long inRow)
{
    t_bSpared = true;
    Arm(n, inRow, std::thread::id());
}

void ArmFailingAllocationHere(long n, long inRow)
{
    Arm(n, inRow, std::this_thread::get_id());
}

void ArmFailingNullHere(long n)
{
    Arm(n, 1, std::this_thread::get_id(), true);
}

void DisarmFailingAllocation()
{
    g_bArmed = false;
}

long CountedAllocations()
{
    return g_nCount.load();
}

namespace
{
void* NewOrThrow(std::size_t size, bool nothrow)
{
    for (;;)
    {
        // Asked again on each round, so a retry after the handler counts as a new attempt: inRow 2
        // fails it too.
        const bool fail = CountAndFail(nothrow);
        // Failing as malloc does: no new handler.
        if (fail && g_bNullOnly.load())
            return nullptr;
        if (void* p = fail ? nullptr : Allocate(size))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}
} // namespace

void* operator new(std::size_t size)
{
    return NewOrThrow(size, false);
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // A bad_alloc leaving this noexcept function would end the program.
    try
    {
        return NewOrThrow(size, true);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return ::operator new(size, std::nothrow);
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
