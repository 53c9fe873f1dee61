/*
 * Runs whole applications, or single window messages, against CThreadedApplication and its base
 * CSoundApplication. It covers opening the speaker, the windows that may take the focus, fatal
 * ends, the game thread and running out of memory. CThreadTestApp turns the virtual methods into
 * callbacks and counters: DrawFrame and the wheel run on the window thread, UpdateFrame on the
 * game thread. A test sets its callbacks before Run, because both threads read them without a
 * lock, and one of them ends the run. What was recorded is checked after Run has returned and the
 * game thread is joined.
 */
#include "core/app/CThreadedApplication.h"
#include "core/app/WinMain.h"
#include "platform/system/SysAppWindow.h"
#include "platform/system/SysFatal.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysStorage.h"
#include "platform/system/SysText.h"
#include "platform/system/SysTime.h"
#include "tests/support/AppTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{
AppConfig FastConfig(BOOL runInactive = 0)
{
    // Static, because the configuration carries the address out of this function and only needs it
    // to be valid and not null.
    static int instance = 0;
    return AppConfig{&instance, u"Fizzlo Thread Test",      nullptr, 200, 200, 0x8020, 1, 0, runInactive,
                     0,         {240, 320, 240, 320, 0, 0}, 101};
}

// A rate of 0 stands for no sound: the speaker is then not opened at all, and the application
// still runs.
SoundConfig Sound(int32_t rate = 22050)
{
    return SoundConfig{rate, 0, 1, 1, 16};
}

// The application under test, with its frames, updates and stops counted and with a callback for
// each place where a test wants to step in.
class CThreadTestApp : public CThreadedApplication
{
public:
    explicit CThreadTestApp(const SoundConfig& sound = Sound(), const AppConfig& config = FastConfig())
        : CThreadedApplication(config, sound)
    {
    }

    // When false, the game thread is never resumed, so that only the window thread works.
    bool resumeOnOpen = true;
    std::atomic<int> frames{0};
    std::atomic<int> stops{0};
    // Guards updateFlags, which the game thread fills while another thread may ask for Updates.
    std::mutex lock;
    std::vector<DWORD> updateFlags;
    // Called on the game thread with the number of the update, counted from 1; its result becomes
    // the result of UpdateFrame.
    std::function<HRESULT(CThreadTestApp&, int update)> onUpdate;
    // Called on the window thread with the number of the frame, counted from 1.
    std::function<void(CThreadTestApp&, int frame)> onFrame;
    std::function<void()> onWheel;
    std::vector<int> wheelNotches;

    HRESULT OnDisplayOpened(CKitDisplay*, void*) override { return resumeOnOpen ? ResumeGameThread() : 0; }
    HRESULT RestoreGraphics(CKitDisplay*, void*) override { return 0; }
    HRESULT DrawFrame(CKitSurface*, DWORD) override
    {
        int n = ++frames;
        if (onFrame)
            onFrame(*this, n);
        return 0;
    }
    HRESULT UpdateFrame(DWORD flags) override
    {
        int n;
        {
            // The lock is held only while the flags are noted. The callback below runs without it,
            // so it may call Updates, which takes the same non-recursive mutex, and may block or
            // throw.
            std::lock_guard<std::mutex> guard(lock);
            updateFlags.push_back(flags);
            n = (int)updateFlags.size();
        }
        return onUpdate ? onUpdate(*this, n) : 0;
    }
    HRESULT OnStop() override
    {
        ++stops;
        // The base class still does its own work at the stop; the counter only shows that the call
        // was made.
        return CThreadedApplication::OnStop();
    }
    HRESULT OnMouseWheel(int16_t, int16_t, uint16_t, int notches) override
    {
        if (onWheel)
            onWheel();
        // Noted after the callback, so a wheel message whose callback throws is not recorded.
        wheelNotches.push_back(notches);
        return 0;
    }
    int Updates()
    {
        std::lock_guard<std::mutex> guard(lock);
        return (int)updateFlags.size();
    }
    // Changes the flag directly, as if the window had lost or regained the focus, without sending
    // a message.
    void SetActive(bool active) { m_bActive = active; }
    // True only when both quit flags are set, the one for the application and the one for the game
    // thread.
    bool QuitSet() const { return m_bQuit && m_bThreadQuit; }
    void ClearQuit()
    {
        m_bQuit = 0;
        m_bThreadQuit = 0;
    }
};

std::vector<int> g_openCalls;
int g_nWidestThatOpens = 0; // wider samples fail to open
int g_nOpenFailure = -1;    // with this result

// Stands in for the opening of the speaker. With g_nWidestThatOpens at 8, a try with 16 bits
// returns g_nOpenFailure and the following one with 8 bits returns 0.
int ScriptedOpen(int bits)
{
    g_openCalls.push_back(bits);
    return bits > g_nWidestThatOpens ? g_nOpenFailure : 0;
}
} // namespace

// A speaker that cannot be made at all (its thread or buffers: E_OUTOFMEMORY) ends the start as memory
// running out does.
TEST(CSoundApplication, SpeakerOpensWith16Then8Bits)
{
    // The sample width goes down from 16 to 8 bits and no further. Running out of memory at the
    // first try does not cut the second one short, but it is what RanOutOfMemory reports
    // afterwards.
    struct
    {
        int32_t rate;
        int widestThatOpens;
        std::vector<int> calls;
        bool runs;
        int failure = -1;
    } cases[] = {
        {22050, 16, {16}, true},
        {22050, 8, {16, 8}, true},
        {22050, 0, {16, 8}, false},
        {0, 0, {}, true},
        {22050, 0, {16, 8}, false, (int)E_OUTOFMEMORY},
    };
    for (const auto& c : cases)
    {
        CAppTestEnvironment env("speaker");
        g_openCalls.clear();
        g_nWidestThatOpens = c.widestThatOpens;
        g_nOpenFailure = c.failure;
        // The hook has to be in place before Run, which opens the speaker, and is taken out again
        // so that later tests do not use the script.
        CSoundApplication::SetSpeakerOpenHook(ScriptedOpen);
        CThreadTestApp app(Sound(c.rate));
        app.onFrame = [](CThreadTestApp& a, int n) {
            if (n == 3)
                a.RequestQuit();
        };
        EXPECT_EQ(app.Run(), 0);
        CSoundApplication::SetSpeakerOpenHook(nullptr);
        EXPECT_EQ(g_openCalls, c.calls);
        // After a failed start no frame is drawn, yet Run returns 0; GetStartResult is what tells
        // the two ends apart.
        EXPECT_EQ(app.frames.load() > 0, c.runs);
        EXPECT_EQ(SUCCEEDED(app.GetStartResult()), c.runs);
        EXPECT_EQ(app.RanOutOfMemory(), c.failure == (int)E_OUTOFMEMORY);
        EXPECT_EQ(app.GetError()[0], 0); // no text: the end is an ordinary one
    }
    g_nOpenFailure = -1;
}

// An entry without a program matches its class in any program, while an entry with one needs both
// to match. Upper and lower case do not matter in either. An entry needs a class, so a null one is
// refused.
TEST(CSoundApplication, AllowList)
{
    CThreadTestApp app;
    EXPECT_FALSE(app.AddIgnoredWindow(nullptr, u"x"));
    ASSERT_TRUE(app.AddIgnoredWindow(u"GAPIFORCEREFRESH", nullptr));
    ASSERT_TRUE(app.AddIgnoredWindow(u"Dialog", u"\\Windows\\rnaapp.exe"));
    struct
    {
        const char16_t* cls;
        const char16_t* program;
        bool ignored;
    } cases[] = {
        {u"Dialog", u"\\WINDOWS\\RNAAPP.EXE", true}, {u"dialog", u"\\windows\\rnaapp.exe", true},
        {u"Dialog", u"\\Windows\\other.exe", false}, {u"gapiforcerefresh", u"/usr/bin/anything", true},
        {u"", u"\\Windows\\rnaapp.exe", false},      {u"Other", u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app.IsIgnoredWindow(c.cls, c.program), c.ignored) << SysUtf16ToUtf8(c.cls);
}

TEST(CSoundApplication, DeactivationQuitsUnlessTheNewWindowIsAllowed)
{
    CAppTestEnvironment env("deactivate");
    RECT rect = {0, 0, 10, 10};
    SYSWND refresh = SysWindowCreate(u"GAPIFORCEREFRESH", u"", rect, true);
    // The class is on the list, but only together with the program rnaapp.exe, so this window must
    // not be ignored.
    SYSWND dialog = SysWindowCreate(u"Dialog", u"", rect, true); // of this program, not rnaapp
    ASSERT_TRUE(refresh && dialog);
    struct
    {
        // The window named by the message decides; when it is 0, the foreground window is asked
        // instead. With neither there is nothing to allow, and the game quits.
        SYSWND lParam;
        SYSWND foreground;
        bool quits;
    } cases[] = {
        {refresh, 0, false}, {dialog, 0, true}, {0, 0, true}, {0, refresh, false}, {0, dialog, true},
    };
    for (const auto& c : cases)
    {
        // A new application for each row, because the quit flags stay set once a row has set them.
        CThreadTestApp app;
        app.AddIgnoredWindow(u"GAPIFORCEREFRESH", nullptr);
        app.AddIgnoredWindow(u"Dialog", u"\\Windows\\rnaapp.exe");
        SysSetForegroundWindowForTests(c.foreground);
        EXPECT_EQ(app.WindowProc(0, WM_ACTIVATE, WA_INACTIVE, (LPARAM)c.lParam), 0);
        EXPECT_EQ(app.QuitSet(), c.quits) << c.lParam << " " << c.foreground;
    }
    SysWindowDestroy(refresh);
    SysWindowDestroy(dialog);
}

// 120 units make one notch. Division toward zero gives 0 for -119 and -3 for -361, where rounding
// down would give -1 and -4.
TEST(CSoundApplication, WheelNotchesTruncateTowardZero)
{
    CThreadTestApp app;
    // The delta sits in the high word. The casts go through uint16_t so that a negative value does
    // not spread its sign bits: -120 becomes 0xFF88 and then 0xFF880000.
    for (int delta : {-119, -120, 119, 240, -361})
        app.WindowProc(0, WM_MOUSEWHEEL, (WPARAM)((uint32_t)(uint16_t)(int16_t)delta << 16), 0);
    EXPECT_EQ(app.wheelNotches, (std::vector<int>{0, -1, 0, 2, -3}));
    app.SetActive(false);
    app.WindowProc(0, WM_MOUSEWHEEL, (WPARAM)((uint32_t)(uint16_t)(int16_t)-120 << 16), 0);
    // The message sent while inactive was dropped, so there are still the five entries from above.
    EXPECT_EQ(app.wheelNotches.size(), 5u);
}

TEST(CSoundApplication, StorageCardOfTheGameEndsItFatally)
{
    // The card is the game's own when the path equals the first folder of the module's path, here
    // /media, whatever the case. The deeper /media/card does not count, nor does a module that
    // lies directly in the root.
    struct
    {
        const char16_t* module;
        const char16_t* path;
        bool own;
    } table[] = {
        {u"/media/card/fizzlo", u"/MEDIA", true}, {u"/media/card/fizzlo", u"/media/card", false},
        {u"/media/card/fizzlo", u"/mnt", false},  {u"/fizzlo", u"/fizzlo", false}, // no second separator
        {u"/media/card/fizzlo", nullptr, false},
    };
    for (const auto& c : table)
        EXPECT_EQ(CSoundApplication::IsOwnStorage(c.module, c.path), c.own) << SysUtf16ToUtf8(c.module);

    // Through the window procedure, with this program's own top folder.
    std::u16string module = SysGetModulePath();
    // The search for the separator starts at 1 to skip the leading one, so /usr/bin/test would
    // give /usr.
    std::u16string top = module.substr(0, module.find(u'/', 1));
    // Turned to upper case, so that the path matches only if case is ignored here too.
    for (WCHAR& ch : top)
        ch = (ch >= u'a' && ch <= u'z') ? (WCHAR)(ch - u'a' + u'A') : ch;
    struct
    {
        LONG event;
        std::u16string path;
        bool fatal;
    } cases[] = {
        {SHCNE_MEDIAREMOVED, top, true},
        {SHCNE_DRIVEADD, top, true},
        {0x10, top, false},
        {SHCNE_MEDIAREMOVED, u"/elsewhere", false},
    };
    for (const auto& c : cases)
    {
        CAppTestEnvironment env("storage");
        CThreadTestApp app;
        FILECHANGENOTIFY* notify = new FILECHANGENOTIFY();
        notify->fci.wEventId = c.event;
        notify->strItem1 = c.path;
        // The pointer is taken after the string has been assigned, since an assignment may move
        // the characters.
        notify->fci.dwItem1 = notify->strItem1.c_str();
        EXPECT_EQ(app.WindowProc(0, WM_FILECHANGEINFO, 0, reinterpret_cast<LPARAM>(notify)), 0);
        MSG msg{};
        // A fatal end shows as a quit message with QUIT_CODE_FATAL; the two events that are
        // ignored leave the queue without one.
        bool quit = SysPeekMessage(&msg) && msg.message == WM_QUIT && msg.wParam == (WPARAM)QUIT_CODE_FATAL;
        EXPECT_EQ(quit, c.fatal) << c.event;
        // The error text names the module's path, not the path from the message.
        EXPECT_EQ(std::u16string(app.GetError()), c.fatal ? module : u"") << c.event;
    }
}

// A fatal end leaves Run with 0 like any other; the recorded text and the OnStop that was not
// called are what set it apart.
TEST(CSoundApplication, FatalErrorFromTheGameThreadSkipsOnStop)
{
    CAppTestEnvironment env("fatal");
    CThreadTestApp app;
    app.onUpdate = [](CThreadTestApp&, int n) {
        if (n == 3)
            SysPostFatalError(u"/data/gui.arc"); // as the archive reader reports an unreadable archive
        return 0;
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(std::u16string(app.GetError()), u"/data/gui.arc");
    EXPECT_EQ(app.stops.load(), 0);

    // Without a text the end is fatal all the same, but records nothing.
    CAppTestEnvironment env2("fatal0");
    CThreadTestApp plain;
    plain.onFrame = [](CThreadTestApp& a, int n) {
        if (n == 2)
            SysPostMessage(a.GetWindow(), WM_FATAL_ERROR, 0, 0);
    };
    EXPECT_EQ(plain.Run(), 0);
    EXPECT_EQ(plain.GetError()[0], 0);
    EXPECT_EQ(plain.stops.load(), 0);
}

// The window thread draws its frames whether or not the game thread has been resumed, so it can
// also end the run alone.
TEST(CThreadedApplication, NoUpdateBeforeTheThreadIsResumed)
{
    CAppTestEnvironment env("gate");
    CThreadTestApp app;
    app.resumeOnOpen = false;
    app.onFrame = [](CThreadTestApp& a, int n) {
        if (n == 10)
            a.RequestQuit();
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_GE(app.frames.load(), 10);
    EXPECT_EQ(app.Updates(), 0);
}

TEST(CThreadedApplication, ResumedFlagAfterInactivityAndQuitFromAnUpdate)
{
    CAppTestEnvironment env("resumed");
    // The sleep hook is a lambda without captures, so what it needs has to be static. The counter
    // is set to 0 by hand because a static keeps its value when the test is repeated.
    static std::atomic<CThreadTestApp*> s_app{nullptr};
    static std::atomic<int> s_polls{0};
    s_polls = 0;
    SysSetSleepHook([](DWORD ms) {
        // The game thread polls every 250 ms while inactive: the second poll finds the game active.
        if (ms == 250 && ++s_polls == 2)
            s_app.load()->SetActive(true);
    });
    CThreadTestApp app;
    s_app = &app;
    app.onUpdate = [](CThreadTestApp& a, int n) {
        // The third update makes the game inactive. The thread then polls until the hook makes it
        // active again, and the sixth update asks for the end.
        if (n == 3)
            a.SetActive(false);
        if (n == 6)
            a.RequestQuit();
        return 0;
    };
    EXPECT_EQ(app.Run(), 0); // returns once both loops ended and the thread is joined
    SysSetSleepHook(nullptr);
    ASSERT_EQ(app.Updates(), 6);
    // Only the first update after the pause carries the flag, which is the fourth one, at index 3.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(app.updateFlags[i] & FRAME_RESUMED, i == 3 ? FRAME_RESUMED : 0u) << i;
    EXPECT_GE(s_polls.load(), 2);
}

TEST(CThreadedApplication, GameThreadConfiguredToRunInactiveKeepsUpdating)
{
    CAppTestEnvironment env("inactive");
    static std::atomic<int> s_polls{0};
    s_polls = 0;
    SysSetSleepHook([](DWORD ms) {
        if (ms == 250)
            ++s_polls;
    });
    // The argument 1 lets the game run while inactive; this is the only difference to the setup of
    // the test above that matters here.
    CThreadTestApp app(Sound(), FastConfig(1));
    app.onUpdate = [](CThreadTestApp& a, int n) {
        if (n == 3)
            a.SetActive(false);
        if (n == 10)
            a.RequestQuit();
        return 0;
    };
    // Should the updates stop, the window thread, which also keeps running, ends the test.
    app.onFrame = [](CThreadTestApp& a, int n) {
        if (n == 400)
            a.RequestQuit();
    };
    EXPECT_EQ(app.Run(), 0);
    SysSetSleepHook(nullptr);
    ASSERT_EQ(app.Updates(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(app.updateFlags[i] & FRAME_RESUMED, 0u) << i;
    EXPECT_EQ(s_polls.load(), 0); // no waiting for the game to become active again
}

// The second update fails and no third one follows, while the window thread goes on to frame 40,
// where it asks for the end itself.
TEST(CThreadedApplication, FailedUpdateEndsOnlyTheGameThread)
{
    CAppTestEnvironment env("failupdate");
    CThreadTestApp app;
    app.onUpdate = [](CThreadTestApp&, int n) { return n == 2 ? E_FAIL : 0; };
    app.onFrame = [](CThreadTestApp& a, int n) {
        if (n == 40)
            a.RequestQuit();
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.frames.load(), 40);
    EXPECT_EQ(app.Updates(), 2);
}

TEST(CThreadedApplication, FailedAllocationEndsTheRunAsAnOrdinaryEnd)
{
    enum EWhere
    {
        NOWHERE,
        IN_UPDATE,  // the game thread
        IN_FRAME,   // the window thread's frame
        IN_MESSAGE, // the window thread's message handling
    };
    for (EWhere where : {NOWHERE, IN_UPDATE, IN_FRAME, IN_MESSAGE})
    {
        SCOPED_TRACE(where);
        CAppTestEnvironment env("outofmemory");
        CThreadTestApp app;
        app.onUpdate = [where](CThreadTestApp&, int n) -> HRESULT {
            if (where == IN_UPDATE && n == 3)
                throw std::bad_alloc();
            return 0;
        };
        app.onFrame = [where](CThreadTestApp& a, int n) {
            if (where == IN_FRAME && n == 3)
                throw std::bad_alloc();
            // Posted only in this case, so the throwing onWheel set below is never reached in the
            // others. The value is one notch, 120, in the high word.
            if (where == IN_MESSAGE && n == 3)
                SysPostMessage(a.GetWindow(), WM_MOUSEWHEEL, (WPARAM)(120u << 16), 0);
            if (n == (where == NOWHERE ? 5 : 400))
                a.RequestQuit(); // the run ends by itself after a failure, long before
        };
        app.onWheel = [] { throw std::bad_alloc(); };
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(app.RanOutOfMemory(), where != NOWHERE);
        EXPECT_LT(app.frames.load(), 400);
        // Not a fatal end: no error text, and the speaker is closed as at every ordinary end.
        EXPECT_EQ(app.GetError()[0], 0);
        // This is what tells it from a fatal end, after which OnStop has not been called.
        EXPECT_EQ(app.stops.load(), 1);
        if (where == IN_UPDATE)
        {
            // The update that threw had already noted its flags, so it counts, and none came after
            // it.
            EXPECT_EQ(app.Updates(), 3);
        }
    }
}

// A failed allocation that nothing catches, on a thread of its own or out of a destructor of the game
// thread, ends the process with the low-memory status instead of aborting it.
TEST(CThreadedApplicationDeathTest, UncaughtFailedAllocationEndsWithTheLowMemoryStatus)
{
    // The fast style forks from the running test, so the child goes on from here with the state
    // built up so far.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Calling through a volatile pointer keeps the compiler from seeing that the destructor below
    // always throws.
    static void (*volatile s_pfnFail)() = [] { throw std::bad_alloc(); };
    struct CThrowingGoer
    {
        // Destructors are noexcept by default, so the exception ends in std::terminate, before any
        // handler of the game thread can catch it.
        ~CThrowingGoer() { s_pfnFail(); } // a destructor cannot pass it on
    };
    // The first failure leaves the function of a thread that the application does not know, the
    // second leaves a destructor. Both happen inside an update.
    const std::function<void()> failures[] = {
        [] { std::thread([] { throw std::bad_alloc(); }).join(); },
        [] { CThrowingGoer goer; },
    };
    for (const auto& fail : failures)
    {
        CAppTestEnvironment env("uncaught");
        CThreadTestApp app;
        app.onUpdate = [&fail](CThreadTestApp&, int n) -> HRESULT {
            if (n == 3)
                fail();
            return 0;
        };
        // Should the failure not end the process, the run stops at frame 400 and the test fails
        // instead of hanging.
        app.onFrame = [](CThreadTestApp& a, int n) {
            if (n == 400)
                a.RequestQuit();
        };
        // An exit status keeps only its low 8 bits, hence the mask. The text is matched against
        // what the child writes to stderr.
        EXPECT_EXIT(app.Run(), testing::ExitedWithCode(EXIT_LOW_MEMORY & 0xFF),
                    "out of memory: what is not saved yet is lost");
    }
}
