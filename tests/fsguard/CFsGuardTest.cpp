/*
 * Runs CFsGuard against a scripted window system and an in-memory registry, so waiting takes no
 * real time and no real window is touched. A test first seeds the counter and sets the fake's
 * fields, then calls the guard, then compares the fake's log and the registry with what it
 * expects. The log is one list shared by all the fake's calls, so it proves the order of calls as
 * well as their number. The fixture puts its registry in place as the global store before each
 * test and takes it out afterwards, and both the guard and the helpers reach the counter through
 * that store.
 */
#include "fsguard/CFsGuard.h"
#include "core/settings/CRegistryKey.h"
#include "platform/system/CSysMemoryRegistry.h"
#include "platform/system/SysText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr SYSWND GAME = 0x100, TASKBAR = 0x200, TRAY = 0x300, CENTRE = 0x400, TEMP = 0x500, OTHER = 0x600;

// A scripted system: the game's window stays for a number of looks; every call is logged.
class CFakePlatform : public CFsGuardPlatform
{
public:
    // Counts down by one with each successful look: with 1, the first look finds the game and the
    // second does not.
    int gamePolls = 0;        // looks that still find the game's window
    SYSWND taskbar = TASKBAR; // TASKBAR ("HHTaskbar"), TRAY ("Tray") or none
    SYSWND centre = SYSWND_NONE;
    RECT centreRect{};
    bool rectFails = false;
    bool tempFails = false;
    SIZE screen{480, 640};

    std::vector<std::string> log;
    // Starts at a point that is never the centre of a screen, so a guard that never asked cannot
    // pass for one that asked correctly.
    POINT asked{-1, -1};

    void Sleep(DWORD ms) override { log.push_back("sleep " + std::to_string(ms)); }
    SYSWND FindWindow(const WCHAR* className) override
    {
        std::string name = SysUtf16ToUtf8(className);
        log.push_back("find " + name);
        if (name == "Velko Fizzlo VGA 1.1 WndCls" && gamePolls > 0)
        {
            --gamePolls;
            return GAME;
        }
        if (name == "HHTaskbar" && taskbar == TASKBAR)
            return TASKBAR;
        if (name == "Tray" && taskbar == TRAY)
            return TRAY;
        return SYSWND_NONE;
    }
    SIZE GetScreenSize() override
    {
        log.push_back("screen");
        return screen;
    }
    SYSWND WindowFromPoint(POINT pt) override
    {
        asked = pt;
        log.push_back("at point");
        return centre;
    }
    BOOL GetWindowRect(SYSWND w, RECT* rc) override
    {
        log.push_back("rect");
        // Any window but the one at the centre fails, and a failure leaves the caller's rectangle
        // unwritten.
        if (w != centre || rectFails)
            return FALSE;
        *rc = centreRect;
        return TRUE;
    }
    BOOL ShowWindow(SYSWND w, BOOL show) override
    {
        log.push_back("show " + Name(w) + (show ? " on" : " off"));
        return TRUE;
    }
    SYSWND CreateWindow(const WCHAR* cls, const WCHAR* title, DWORD style, const RECT& rc) override
    {
        char buf[128];
        // The quotes make an empty title visible in the log, and the fixed order of style and
        // edges lets a test match the entire call as one string.
        snprintf(buf, sizeof buf, "create %s '%s' %08X %d,%d,%d,%d", SysUtf16ToUtf8(cls).c_str(),
                 SysUtf16ToUtf8(title).c_str(), style, rc.left, rc.top, rc.right, rc.bottom);
        log.push_back(buf);
        return tempFails ? SYSWND_NONE : TEMP;
    }
    BOOL DestroyWindow(SYSWND w) override
    {
        log.push_back("destroy " + Name(w));
        return TRUE;
    }
    BOOL ShellFullScreen(SYSWND w, DWORD flags) override
    {
        log.push_back("fullscreen " + Name(w) + " " + std::to_string(flags));
        return TRUE;
    }
    std::vector<SYSWND> EnumWindows() override
    {
        log.push_back("enum");
        // Two fixed windows in a fixed order, which is why a full run's log ends with "invalidate
        // other" and then "invalidate HHTaskbar".
        return {OTHER, TASKBAR};
    }
    BOOL InvalidateWindow(SYSWND w) override
    {
        log.push_back("invalidate " + Name(w));
        return TRUE;
    }

    static std::string Name(SYSWND w)
    {
        static const std::map<SYSWND, std::string> names = {
            {GAME, "game"}, {TASKBAR, "HHTaskbar"}, {TRAY, "Tray"},       {CENTRE, "centre"},
            {TEMP, "temp"}, {OTHER, "other"},       {SYSWND_NONE, "none"}};
        auto it = names.find(w);
        // An unexpected handle becomes "?" instead of failing here, so the mismatch shows up in
        // the compared log entry.
        return it == names.end() ? "?" : it->second;
    }
    // Counts entries equal to the full text, not entries that merely contain it.
    size_t Count(const std::string& entry) const { return (size_t)std::count(log.begin(), log.end(), entry); }
};

class FsGuardTest : public ::testing::Test
{
protected:
    void SetUp() override { SysRegSetStore(&m_registry); }
    // Runs before the fixture's members are destroyed, so the global store never points at a dead
    // registry.
    void TearDown() override { SysRegSetStore(nullptr); }

    // The keeper's key as the game leaves it: created, with the counter when one is given.
    void SeedCounter(const DWORD* counter)
    {
        // TRUE creates the key, so a null counter still leaves the key there, only without its
        // value.
        CRegistryKey key(HKEY_LOCAL_MACHINE, FS_SERVICE_KEY, TRUE);
        if (counter)
            key.WriteDword(FS_GAME_ACTIVE_VALUE, *counter);
    }
    bool ReadCounter(DWORD* value)
    {
        CRegistryKey key(HKEY_LOCAL_MACHINE, FS_SERVICE_KEY, FALSE);
        *value = key.ReadDword(FS_GAME_ACTIVE_VALUE, REG_NO_DEFAULT);
        // The default doubles as the mark for "missing", so a counter stored with that same number
        // is also reported as absent.
        return *value != REG_NO_DEFAULT;
    }

    CSysMemoryRegistry m_registry;
    CFakePlatform m_platform;
};
} // namespace

// Tries 5 counters with 3 centre windows and 3 taskbars, 45 runs in all. The guard should act in
// 12 of them: counter 1 or 7, no window or a partial one at the centre, and any of the three
// taskbars.
TEST_F(FsGuardTest, CounterCentreWindowAndTaskbarTable)
{
    enum Centre
    {
        NONE,
        PARTIAL,
        FULL
    };
    const DWORD values[] = {REG_NO_DEFAULT, 0, 1, 7};
    // Pointers, because null has to mean "no value" apart from every number, 0 included. The names
    // below follow the same order.
    const DWORD* counters[] = {nullptr, &values[0], &values[1], &values[2], &values[3]};
    const char* counterNames[] = {"missing", "0xDEF0", "0", "1", "7"};
    for (int ci = 0; ci < 5; ++ci)
    {
        for (Centre centre : {NONE, PARTIAL, FULL})
        {
            for (SYSWND taskbar : {TASKBAR, TRAY, SYSWND_NONE})
            {
                SCOPED_TRACE(std::string("counter ") + counterNames[ci] + ", centre " +
                             std::to_string(centre) + ", taskbar " + CFakePlatform::Name(taskbar));
                m_registry.SetText("");
                SeedCounter(counters[ci]);
                // A new fake also empties the log, so the counts below belong to this run alone.
                m_platform = CFakePlatform();
                m_platform.gamePolls = 1;
                m_platform.taskbar = taskbar;
                m_platform.centre = centre == NONE ? SYSWND_NONE : CENTRE;
                // The partial window starts at y = 26 and leaves the top strip of the screen
                // uncovered, so it must not count as full screen.
                m_platform.centreRect = centre == FULL ? RECT{0, 0, 480, 640} : RECT{0, 26, 480, 640};
                // Seeding has already written to the registry, so only the differences from these
                // numbers belong to the guard.
                unsigned writes = m_registry.WriteCount(), flushes = m_registry.FlushCount();

                CFsGuard guard(m_platform);
                EXPECT_EQ(guard.Run(u"Velko Fizzlo VGA 1.1 WndCls"), 0);

                // A stored REG_NO_DEFAULT reads like a missing value, so it does not count as held
                // although it is not 0.
                const bool held = counters[ci] && *counters[ci] != 0 && *counters[ci] != REG_NO_DEFAULT;
                const bool acts = held && centre != FULL;
                DWORD after;
                bool present = ReadCounter(&after);
                EXPECT_EQ(present, counters[ci] && *counters[ci] != REG_NO_DEFAULT);
                if (present)
                {
                    // Counter 7 with a partial window ends as 0 after one write and one flush;
                    // with a full-screen window it stays 7 and nothing is written.
                    EXPECT_EQ(after, acts ? 0u : *counters[ci]);
                }
                EXPECT_EQ(m_registry.WriteCount() - writes, acts ? 1u : 0u);
                EXPECT_EQ(m_registry.FlushCount() - flushes, acts ? 1u : 0u);
                // The guard is still alive here, so its keys must be closed by the end of Run and
                // not just by its destructor.
                EXPECT_EQ(m_registry.OpenKeyCount(), 0u);

                // The screen is only looked at when the counter says the game held it.
                EXPECT_EQ(m_platform.Count("at point"), held ? 1u : 0u);
                EXPECT_EQ(m_platform.Count("show HHTaskbar on"), acts && taskbar == TASKBAR ? 1u : 0u);
                EXPECT_EQ(m_platform.Count("show Tray on"), acts && taskbar == TRAY ? 1u : 0u);
                // "Tray" is only the second choice: it is looked up when "HHTaskbar" was not
                // found, even if neither exists.
                EXPECT_EQ(m_platform.Count("find Tray"), acts && taskbar != TASKBAR ? 1u : 0u);
                // The temporary window is one pixel wide and high and lies above and to the left
                // of the screen, so it covers nothing.
                EXPECT_EQ(m_platform.Count("create STATIC '' 90000000 -10,-10,-9,-9"), acts ? 1u : 0u);
                EXPECT_EQ(m_platform.Count("fullscreen temp 21"), acts ? 1u : 0u);
                EXPECT_EQ(m_platform.Count("destroy temp"), acts ? 1u : 0u);

                // Repainting always comes last.
                ASSERT_GE(m_platform.log.size(), 3u);
                EXPECT_EQ(std::vector<std::string>(m_platform.log.end() - 3, m_platform.log.end()),
                          (std::vector<std::string>{"enum", "invalidate other", "invalidate HHTaskbar"}));
            }
        }
    }
}

TEST_F(FsGuardTest, EmptyCommandLineDoesNothing)
{
    // A raised counter with no window at the centre would make a full run act, so an untouched
    // registry shows that Run stopped early.
    const DWORD seven = 7;
    SeedCounter(&seven);
    std::string before = m_registry.Text();
    for (const WCHAR* commandLine : {static_cast<const WCHAR*>(nullptr), u""})
    {
        CFsGuard guard(m_platform);
        EXPECT_EQ(guard.Run(commandLine), 0);
    }
    // Not even a sleep or a look is allowed without a class name.
    EXPECT_TRUE(m_platform.log.empty());
    EXPECT_EQ(m_registry.Text(), before);
}

TEST_F(FsGuardTest, LooksOnceASecondUntilTheWindowIsGone)
{
    const DWORD one = 1;
    SeedCounter(&one);
    m_platform.gamePolls = 3;
    CFsGuard guard(m_platform);
    guard.Run(u"Velko Fizzlo VGA 1.1 WndCls");
    std::vector<std::string> expected;
    // Three looks find the window and the fourth does not, which makes four pairs. The sleep comes
    // first in each pair, so even the first look waits a second.
    for (int i = 0; i < 4; ++i)
    {
        expected.push_back("sleep 1000");
        expected.push_back("find Velko Fizzlo VGA 1.1 WndCls");
    }
    expected.push_back("screen"); // the check follows the last look
    ASSERT_GE(m_platform.log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(m_platform.log.begin(), m_platform.log.begin() + expected.size()),
              expected);
}

TEST_F(FsGuardTest, FullScreenTestUsesTheCentreAndTheExactRectangle)
{
    // The rectangle must equal the screen edge for edge. One that reaches past it, such as a left
    // edge of -1 or a bottom of 641 on a 640 high screen, is refused, and so is a window whose
    // rectangle cannot be read.
    struct
    {
        SIZE screen;
        RECT rect;
        bool rectFails;
        POINT expectedPoint;
        BOOL expected;
    } cases[] = {
        {{480, 640}, {0, 0, 480, 640}, false, {240, 320}, TRUE},
        {{241, 321}, {0, 0, 241, 321}, false, {120, 160}, TRUE}, // halves truncated
        {{480, 640}, {0, 0, 480, 641}, false, {240, 320}, FALSE},
        {{480, 640}, {-1, 0, 480, 640}, false, {240, 320}, FALSE},
        {{480, 640}, {0, 0, 480, 640}, true, {240, 320}, FALSE},
    };
    for (const auto& c : cases)
    {
        m_platform = CFakePlatform();
        m_platform.screen = c.screen;
        m_platform.centre = CENTRE;
        m_platform.centreRect = c.rect;
        m_platform.rectFails = c.rectFails;
        CFsGuard guard(m_platform);
        EXPECT_EQ(guard.IsFullScreenWindowPresent(), c.expected);
        EXPECT_EQ(m_platform.asked.x, c.expectedPoint.x);
        EXPECT_EQ(m_platform.asked.y, c.expectedPoint.y);
    }
}

TEST_F(FsGuardTest, RestoreTaskbarWithoutTemporaryWindowOnlyShowsTheTaskbar)
{
    // Without the temporary window there is no handle for the shell's full-screen call and nothing
    // to destroy, yet the taskbar is shown and the result is still 0.
    m_platform.tempFails = true;
    CFsGuard guard(m_platform);
    EXPECT_EQ(guard.RestoreTaskbar(), 0);
    EXPECT_EQ(m_platform.Count("show HHTaskbar on"), 1u);
    EXPECT_EQ(m_platform.Count("fullscreen temp 21"), 0u);
    EXPECT_EQ(m_platform.Count("destroy temp"), 0u);
}
