// Whole runs of the program entry in which an allocation of the game thread or the window thread fails
// part-way through a game: the game ends with the low-memory status, after saving.
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "core/window/CWindow.h"
#include "platform/system/SysText.h"
#include "platform/system/SysTime.h"
#include "tests/alloc/FailingAllocation.h"
#include "tests/core/EntryFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Where the failures are armed: on the game thread at the end of an update, or on the window thread at
// the end of a frame; counting starts there, so the failure falls into the next update or frame.
enum class EThread
{
    Game,
    Window,
};
struct SArming
{
    EThread thread = EThread::Game;
    long failAt = 0; // 0: the allocations of the next update or frame are only counted
    long inRow = 1;  // 2: the retry after the reserve went fails too
    bool failWhileSaving = false;
    // Instead of an allocation failing there, a load meets one that failed without the new handler (a
    // null from malloc) and notes it: on the thread itself, or on a thread of its own.
    enum class ENote
    {
        None,
        Here,
        OtherThread,
    } note = ENote::None;
};
SArming g_Arming;
constexpr int ARM_AT = 3;
// The allocations counted from the arming to the end of the next update or frame.
std::atomic<long> g_nCycle{0};
// Updates without the game ending: the game quits by itself (the test then fails).
constexpr int GIVE_UP_AT = 40;

const char SAVED_GAME[] = "gamestate.ino";

// A game in progress: each update shoots, keeps the shots, works out the colours on the field and makes
// a spark window with a picture of its own, as the game's windows do; each frame lists what it draws.
// Going, it saves the game.
class CPlayedGame : public CWindow
{
public:
    HRESULT Tick(DWORD) override
    {
        ++m_nUpdates;
        std::vector<bool> colours(24, false);
        m_Shots.push_back(POINT{m_nUpdates, (LONG)colours.size()});
        CDynArray<int32_t> row;
        row.SetSize(12);
        if (row.GetSize() == 12)
            row[m_nUpdates % 12] = m_nUpdates;
        m_sScore = u"score of the update " + std::u16string(1, (char16_t)(u'0' + m_nUpdates % 10));
        RECT spark = {0, 0, 16, 16};
        CWindow* pSpark = new CWindow();
        pSpark->Create(100, &spark, this, WND_OWNSURFACE);
        delete pSpark;
        Checkpoint(EThread::Game, m_nUpdates);
        if (m_nUpdates >= GIVE_UP_AT)
            m_nAppRequest = APPREQ_QUIT;
        return S_OK;
    }

    void Draw(CGameSurface*, int, int, DWORD) override
    {
        ++m_nFrames;
        std::vector<std::string> drawn = {"the field of the frame", "the crossbow of the frame"};
        drawn.push_back("shots " + std::to_string(m_nFrames));
        Checkpoint(EThread::Window, m_nFrames);
    }

    ~CPlayedGame() override
    {
        if (g_Arming.failWhileSaving)
            ArmFailingAllocationHere(1, LONG_MAX);
        std::string path = SysUtf16ToUtf8(g_strProgramDir.GetString()) + SAVED_GAME;
        CIniStore store;
        int32_t file = store.NewFile(FALSE);
        int32_t section = store.AddSection(file, "maingame", 64);
        store.SetInt(section, "updates", m_nUpdates);
        store.SetInt(section, "shots", (int32_t)m_Shots.size());
        store.Save(file, SysUtf8ToUtf16(path.c_str()).c_str());
        DisarmFailingAllocation();
    }

private:
    static void Checkpoint(EThread thread, int n)
    {
        if (thread != g_Arming.thread)
            return;
        if (n == ARM_AT && g_Arming.note == SArming::ENote::Here)
            CApplication::NoteOutOfMemory();
        else if (n == ARM_AT && g_Arming.note == SArming::ENote::OtherThread)
            std::thread([] { CApplication::NoteOutOfMemory(); }).join();
        else if (n == ARM_AT)
            ArmFailingAllocationHere(g_Arming.failAt, g_Arming.inRow);
        else if (n == ARM_AT + 1)
            g_nCycle = CountedAllocations();
    }

    int32_t m_nUpdates = 0;
    int m_nFrames = 0; // the window thread's
    std::vector<POINT> m_Shots;
    std::u16string m_sScore;
};

CWindow* MakePlayedGame()
{
    return new CPlayedGame();
}

// The start's waits for the game thread are skipped; the frames keep their pace.
void ShortSleep(DWORD ms)
{
    if (ms < 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// One run of the entry with this arming: its exit code; the allocations counted after the arming.
int Play(CEntryFixture& fixture, const SArming& arming, long* counted = nullptr)
{
    fixture.SeedContent(s_Vga);
    SetRootWindowFactory(MakePlayedGame);
    SysSetSleepHook(ShortSleep);
    g_Arming = arming;
    g_nCycle = 0;
    int result = RunEntry(s_Vga, u"");
    if (counted)
        *counted = CountedAllocations();
    DisarmFailingAllocation();
    SysSetSleepHook(nullptr);
    g_Arming = SArming();
    return result;
}

// The saved game's updates, or -1 when there is none.
int32_t SavedUpdates(CEntryFixture& fixture)
{
    CIniStore store;
    std::u16string path = SysUtf8ToUtf16((fixture.Env().Folder() + "/" + SAVED_GAME).c_str());
    if (store.Load(path.c_str()) < 0)
        return -1;
    int32_t section = store.FindSectionIndex("maingame");
    return section < 0 ? -1 : store.GetInt(section, "updates", -1);
}

// The allocations of an update of the game thread, and of a frame of the window thread, from the arming
// on; counted once with nothing failing, each run then playing to its end.
long CountCycle(EThread thread)
{
    CEntryFixture fixture("count");
    SArming counting;
    counting.thread = thread;
    EXPECT_EQ(Play(fixture, counting), 0);
    EXPECT_GE(SavedUpdates(fixture), GIVE_UP_AT);
    return g_nCycle.load();
}

const char* ThreadName(EThread thread)
{
    return thread == EThread::Game ? "game thread" : "window thread";
}
} // namespace

// Every allocation of an update of the game thread, and of a frame of the window thread, failed in turn:
// the reserve given back covers the retry and the rest. Each run ends with the low-memory status and
// the message that memory ran out, and the game in progress is saved.
TEST(OutOfMemoryEnd, AFailedAllocationDuringPlayEndsTheGameAfterSaving)
{
    for (EThread thread : {EThread::Game, EThread::Window})
    {
        SCOPED_TRACE(ThreadName(thread));
        const long cycle = CountCycle(thread);
        ASSERT_GT(cycle, 4);
        for (long n = 1; n <= cycle; ++n)
        {
            SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << cycle);
            CEntryFixture fixture("fail");
            long counted = 0;
            EXPECT_EQ(Play(fixture, SArming{thread, n, 1, false}, &counted), EXIT_LOW_MEMORY);
            EXPECT_GE(counted, n) << "the failure was not met";
            ASSERT_EQ(g_boxes.size(), 1u);
            EXPECT_EQ(g_boxes[0].text, std::u16string(OUT_OF_MEMORY_TEXT));
            EXPECT_EQ(g_boxes[0].type, MB_ICONHAND);
            // Saved as it ended, long before it would have given up.
            int32_t saved = SavedUpdates(fixture);
            EXPECT_GE(saved, thread == EThread::Game ? ARM_AT : 1);
            EXPECT_LT(saved, GIVE_UP_AT);
        }
    }
}

// A load that met an allocation failing without the new handler (a null from malloc, E_OUTOFMEMORY) and
// notes it ends the run as a failed allocation does: the low-memory status, the message, the game saved.
// A note from a thread that is not the run's own changes nothing.
TEST(OutOfMemoryEnd, AFailureALoadNotesEndsTheGameAfterSaving)
{
    for (EThread thread : {EThread::Game, EThread::Window})
    {
        SCOPED_TRACE(ThreadName(thread));
        {
            CEntryFixture fixture("noted");
            SArming noted;
            noted.thread = thread;
            noted.note = SArming::ENote::Here;
            EXPECT_EQ(Play(fixture, noted), EXIT_LOW_MEMORY);
            ASSERT_EQ(g_boxes.size(), 1u);
            EXPECT_EQ(g_boxes[0].text, std::u16string(OUT_OF_MEMORY_TEXT));
            const int32_t saved = SavedUpdates(fixture);
            EXPECT_GE(saved, thread == EThread::Game ? ARM_AT : 1);
            EXPECT_LT(saved, GIVE_UP_AT);
        }
        {
            CEntryFixture fixture("elsewhere");
            SArming elsewhere;
            elsewhere.thread = thread;
            elsewhere.note = SArming::ENote::OtherThread;
            EXPECT_EQ(Play(fixture, elsewhere), 0);
            EXPECT_TRUE(g_boxes.empty());
            EXPECT_GE(SavedUpdates(fixture), GIVE_UP_AT);
        }
    }
}

// With the reserve gone, an allocation that fails again, at any point of an update or a frame or while
// the game saves, ends the process at once with the low-memory status, after the message, and says that
// the rest is lost; the game is not saved.
TEST(OutOfMemoryEndDeathTest, AFailureAfterTheReserveEndsWithTheLowMemoryStatus)
{
    // Forked as it is: the run uses this test's folder, which the checks read and the fixture removes.
    GTEST_FLAG_SET(death_test_style, "fast");
    const char* told =
        "Error: The game ran out of program memory and has to end\\.\n(.|\n)*out of memory: what "
        "is not saved yet is lost";
    for (EThread thread : {EThread::Game, EThread::Window})
    {
        SCOPED_TRACE(ThreadName(thread));
        const long cycle = CountCycle(thread);
        for (long n = 1; n <= cycle; ++n)
        {
            SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << cycle);
            CEntryFixture fixture("again");
            EXPECT_EXIT(Play(fixture, SArming{thread, n, 2, false}),
                        testing::ExitedWithCode(EXIT_LOW_MEMORY & 0xFF), told);
            EXPECT_EQ(SavedUpdates(fixture), -1);
        }
    }
    CEntryFixture fixture("saving");
    EXPECT_EXIT(Play(fixture, SArming{EThread::Game, 2, 1, true}),
                testing::ExitedWithCode(EXIT_LOW_MEMORY & 0xFF), told);
    EXPECT_EQ(SavedUpdates(fixture), -1);
}
