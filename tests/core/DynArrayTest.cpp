#include "core/base/CDynArray.h"
#include "core/base/Rects.h"
#include "core/resources/CIdMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// Counts live objects and owns a heap buffer, so that a relocation that copies or loses it shows.
struct Counted
{
    static int s_alive;
    static int s_destroyed;
    int* m_pBuffer;
    Counted() : m_pBuffer(new int(0)) { ++s_alive; }
    Counted(Counted&& other) noexcept : m_pBuffer(other.m_pBuffer)
    {
        other.m_pBuffer = nullptr;
        ++s_alive;
    }
    Counted(const Counted& other) : m_pBuffer(new int(*other.m_pBuffer)) { ++s_alive; }
    Counted& operator=(const Counted& other)
    {
        *m_pBuffer = *other.m_pBuffer;
        return *this;
    }
    ~Counted()
    {
        delete m_pBuffer;
        --s_alive;
        ++s_destroyed;
    }
};
int Counted::s_alive = 0;
int Counted::s_destroyed = 0;
} // namespace

TEST(DynArray, CapacityFollowsTheGrowthPolicy)
{
    struct Case
    {
        int32_t start;  // SetSize(start) on an empty array: capacity == start
        int32_t shrink; // then SetSize(shrink), which keeps the capacity
        int32_t growBy; // passed with the call that grows
        int32_t next;
        int32_t capacity;
    };
    const Case cases[] = {
        {1, 1, -1, 2, 5},                 // automatic step of at least 4
        {80, 80, -1, 81, 90},             // one eighth of the size
        {8000, 8000, -1, 8001, 9000},     //
        {16000, 16000, -1, 16001, 17024}, // at most 1024
        {5, 5, -1, 50, 50},               // a larger request gets exactly what it asked for
        {10, 10, 100, 11, 110},           // explicit step
        {10, 10, -1, 10, 10},             // no growth
        // After a shrink the step follows the size, not the capacity.
        {8000, 80, -1, 8001, 8010},
        {8000, 8, -1, 8001, 8004},
        {16000, 8000, -1, 16001, 17000},
    };
    for (const Case& c : cases)
    {
        CDynArray<int> a;
        a.SetSize(c.start);
        ASSERT_EQ(a.m_nMaxSize, c.start);
        a.SetSize(c.shrink);
        a.SetSize(c.next, c.growBy);
        EXPECT_EQ(a.m_nMaxSize, c.capacity) << c.start << " -> " << c.shrink << " -> " << c.next;
        EXPECT_EQ(a.m_nSize, c.next);
        for (int32_t i = 0; i < a.m_nSize; ++i)
            ASSERT_EQ(a.m_pData[i], 0);
    }
}

TEST(DynArray, ShrinkKeepsBlockAndRegrowthIsZeroed)
{
    CDynArray<int> a;
    a.SetSize(5);
    for (int i = 0; i < 5; ++i)
        a.m_pData[i] = 10 + i;
    int* block = a.m_pData;
    a.SetSize(2);
    EXPECT_EQ(a.m_pData, block);
    EXPECT_EQ(a.m_nMaxSize, 5);
    a.SetSize(5);
    EXPECT_EQ(a.m_pData, block);
    EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{10, 11, 0, 0, 0}));
    a.SetSize(0);
    EXPECT_EQ(a.m_pData, nullptr);
    EXPECT_EQ(a.m_nMaxSize, 0);
    EXPECT_EQ(a.m_nSize, 0);
}

TEST(DynArray, InsertAndRemove)
{
    CDynArray<int> a;
    for (int v : {1, 2, 3, 4})
        a.InsertAt(a.m_nSize, v, 1);
    a.InsertAt(1, 9, 2);
    EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{1, 9, 9, 2, 3, 4}));
    a.RemoveAt(0, 2);
    EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{9, 2, 3, 4}));
    a.RemoveAt(3, 1); // the last one: nothing moves
    EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{9, 2, 3}));

    // Past the end: the places in between stay zero.
    CDynArray<int> b;
    b.SetSize(4);
    for (int i = 0; i < 4; ++i)
        b.m_pData[i] = 7;
    b.InsertAt(10, 5, 1);
    EXPECT_EQ((std::vector<int>(b.begin(), b.end())), (std::vector<int>{7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 5}));

    // A value taken from the array itself survives the reallocation.
    CDynArray<int> c;
    c.SetSize(1);
    c.m_pData[0] = 42;
    c.InsertAt(0, c.m_pData[0], 8);
    EXPECT_EQ(c.m_nSize, 9);
    for (int v : c)
        EXPECT_EQ(v, 42);
}

TEST(DynArray, ElementLifecycle)
{
    Counted::s_alive = 0;
    Counted::s_destroyed = 0;
    {
        CDynArray<Counted> a;
        a.SetSize(5);
        EXPECT_EQ(Counted::s_alive, 5);
        std::vector<int*> buffers;
        for (int i = 0; i < 5; ++i)
        {
            *a.m_pData[i].m_pBuffer = i;
            buffers.push_back(a.m_pData[i].m_pBuffer);
        }
        a.SetSize(3);
        EXPECT_EQ(Counted::s_alive, 3);
        EXPECT_EQ(Counted::s_destroyed, 2);

        // Growth moves every element with its buffer unchanged.
        a.SetSize(40);
        EXPECT_EQ(Counted::s_alive, 40);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(a.m_pData[i].m_pBuffer, buffers[i]);
            EXPECT_EQ(*a.m_pData[i].m_pBuffer, i);
        }
        a.RemoveAt(0, 1);
        EXPECT_EQ(Counted::s_alive, 39);
        EXPECT_EQ(a.m_pData[0].m_pBuffer, buffers[1]);
        EXPECT_EQ(a.m_pData[1].m_pBuffer, buffers[2]);

        Counted extra;
        *extra.m_pBuffer = 77;
        a.SetAtGrow(50, extra);
        EXPECT_EQ(a.m_nSize, 51);
        EXPECT_EQ(*a.m_pData[50].m_pBuffer, 77);
        EXPECT_EQ(Counted::s_alive, 52);
    }
    EXPECT_EQ(Counted::s_alive, 0);

    // Rows of rows: a removed row destroys its elements.
    Counted::s_alive = 0;
    {
        CDynArray<CDynArray<Counted>> rows;
        rows.SetSize(2);
        rows.m_pData[0].SetSize(3);
        rows.m_pData[1].SetSize(4);
        rows.SetSize(30); // relocates the rows
        EXPECT_EQ(rows.m_pData[1].m_nSize, 4);
        EXPECT_EQ(Counted::s_alive, 7);
        rows.RemoveAt(0, 1);
        EXPECT_EQ(Counted::s_alive, 4);
    }
    EXPECT_EQ(Counted::s_alive, 0);
}

TEST(IdMap, KeepsUnsignedOrderAndRefusesBadPairs)
{
    CIdMap map;
    const DWORD ids[] = {0x80000001u, 5, 0xFFFFFFFEu, 1, 300, 0x7FFFFFFFu};
    for (DWORD id : ids)
    {
        auto* e = new CResourceCacheEntry{id, 0, std::malloc(4), 4, 1};
        map.Insert(e, id);
    }
    std::vector<DWORD> order;
    for (const CIdMapPair& p : map.m_Pairs)
        order.push_back(p.m_dwId);
    EXPECT_EQ(order, (std::vector<DWORD>{1, 5, 300, 0x7FFFFFFFu, 0x80000001u, 0xFFFFFFFEu}));
    for (DWORD id : ids)
        ASSERT_EQ(map.Lookup(id)->m_dwId, id);

    CResourceCacheEntry spare{0, 0, nullptr, 0, 0};
    map.Insert(&spare, 0);
    map.Insert(&spare, 300); // present already
    map.Insert(nullptr, 7);
    EXPECT_EQ(map.m_Pairs.m_nSize, 6);
    EXPECT_NE(map.Lookup(300), &spare);
    EXPECT_EQ(map.FindIndex(0), -1);
    EXPECT_EQ(map.FindIndex(2), -1);
    EXPECT_EQ(map.FindIndex(0xFFFFFFFFu), -1);

    // Without the free flag the caller keeps the entry.
    CResourceCacheEntry* kept = map.Lookup(5);
    map.Remove(5, false);
    EXPECT_EQ(map.Lookup(5), nullptr);
    std::free(kept->m_pData);
    delete kept;
    map.Remove(300, true);
    map.Remove(12345, true);
    EXPECT_EQ(map.m_Pairs.m_nSize, 4);
    EXPECT_EQ(map.FindIndex(0x80000001u), 2);
    // The rest is freed by the destructor (the sanitizer build checks for leaks).
}

TEST(Rects, Helpers)
{
    const RECT a{0, 0, 10, 10};
    struct Case
    {
        RECT b;
        BOOL intersect;
    };
    const Case cases[] = {
        {{10, 0, 20, 10}, 1}, // shares the right edge
        {{0, 10, 10, 20}, 1}, // shares the bottom edge
        {{11, 0, 20, 10}, 0}, // one apart
        {{-5, -5, -1, 3}, 0}, //
        {{2, 2, 3, 3}, 1},    // inside
        {{-5, 4, 30, 5}, 1},  // crossing
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(RectsIntersect(&a, &c.b), c.intersect) << c.b.left << "," << c.b.top;
        EXPECT_EQ(RectsIntersect(&c.b, &a), c.intersect);
    }

    SIZE size{};
    RECT reversed{10, 20, 4, 5};
    EXPECT_EQ(RectSize(&reversed, &size), &size);
    EXPECT_EQ(size.cx, 6);
    EXPECT_EQ(size.cy, 15);

    RECT same = a;
    EXPECT_EQ(RectsDiffer(&a, &same), 0);
    EXPECT_EQ(RectsDiffer(&a, nullptr), 1);
    for (LONG RECT::*field : {&RECT::left, &RECT::top, &RECT::right, &RECT::bottom})
    {
        RECT other = a;
        other.*field += 1;
        EXPECT_EQ(RectsDiffer(&a, &other), 1);
    }
}

TEST(DynArray, KeepIfVisitsInOrderAndCompactsInOnePass)
{
    const struct
    {
        const char* keep; // one letter an element: k kept, - removed
        std::vector<int> left;
    } cases[] = {
        {"kkkkkk", {0, 1, 2, 3, 4, 5}}, {"------", {}},        {"-kkkkk", {1, 2, 3, 4, 5}},
        {"kkkkk-", {0, 1, 2, 3, 4}},    {"k-k--k", {0, 2, 5}}, {"--kk--", {2, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keep);
        CDynArray<int> array;
        for (int i = 0; i < 6; ++i)
            array.Add(i);
        std::vector<int> visited;
        array.KeepIf([&](int& value) {
            visited.push_back(value);
            return c.keep[value] == 'k';
        });
        EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(std::vector<int>(array.begin(), array.end()), c.left);
        EXPECT_GE(array.m_nMaxSize, 6); // the block stays
    }

    // Objects: the removed ones are destroyed, the kept ones keep their own buffers and values.
    Counted::s_alive = 0;
    {
        CDynArray<Counted> objects;
        objects.SetSize(5);
        for (int i = 0; i < 5; ++i)
            *objects[i].m_pBuffer = i;
        int seen = 0;
        objects.KeepIf([&](Counted& object) { return *object.m_pBuffer == seen++ && seen % 2 == 0; });
        ASSERT_EQ(objects.GetSize(), 2);
        EXPECT_EQ(*objects[0].m_pBuffer, 1);
        EXPECT_EQ(*objects[1].m_pBuffer, 3);
        EXPECT_EQ(Counted::s_alive, 2);
    }
    EXPECT_EQ(Counted::s_alive, 0);
}
