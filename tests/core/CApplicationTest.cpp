/*
 * Runs the application framework through a recording subclass and checks its start, messages,
 * frames, suspension and shutdown. A test either calls Run() for a whole life, or makes the window
 * and display itself, pumps posted messages and steps the idle loop by hand. Hook calls land in a
 * log and drawn frames in a list of flags, which the tests compare. Orientation, taskbar, message
 * queue, window faults and environment variables belong to the process, so a test that changes
 * them must set or restore them around each case.
 */
#include "core/app/CApplication.h"
#include "core/settings/CRegistryKey.h"
#include "platform/kit/CKitDisplay.h"
#include "platform/kit/CKitInput.h"
#include "platform/kit/CKitRoot.h"
#include "platform/kit/CKitTimer.h"
#include "platform/system/SysAppWindow.h"
#include "platform/system/SysState.h"
#include "tests/support/AppTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
// A timer on a clock of its own: waiting moves the clock to the deadline at once, and Late() makes the
// next wait find its frame already late.
class CManualTimer : public CKitTimer
{
public:
    // One second is far more than a frame at 30 a second (about 33 ms), so the next deadline has
    // already passed.
    void Late() { m_Now += std::chrono::seconds(1); }

protected:
    Clock::time_point Now() const override { return m_Now; }
    // Never blocks and leaves the lock alone. A deadline already passed does not move the clock,
    // so time never runs backwards and the frame stays late.
    void SleepUntil(std::unique_lock<std::mutex>&, Clock::time_point deadline) override
    {
        if (deadline > m_Now)
            m_Now = deadline;
    }

private:
    Clock::time_point m_Now{std::chrono::hours(1)};
};

// Makes Run() fail at its check of the root object, before InitInstance.
class CUnusableRoot : public CKitRoot
{
public:
    bool IsUsable() const override { return false; }
};

AppConfig TestConfig(DWORD displayMode = 1)
{
    // Only the address matters: it serves as a non-null instance handle. ClearInstance() takes it
    // away again for the case of an invalid configuration.
    static int instance = 0;
    return AppConfig{
        &instance, u"Fizzlo Test", nullptr, 30, 30, 0x8020, displayMode, 0, 0, 0, {240, 320, 240, 320, 0, 0},
        101};
}

// Records what the framework calls; a script may act at a given frame.
class CTestApp : public CApplication
{
public:
    explicit CTestApp(const AppConfig& config = TestConfig()) : CApplication(config) {}

    std::vector<std::string> log;
    std::vector<DWORD> frameFlags;
    // What the matching hooks return. Zero lets the start go on; a failure code makes it fail at
    // that hook.
    HRESULT initResult = 0, startResult = 0, openedResult = 0;
    std::function<void(CTestApp&, int frame)> onFrame;

    HRESULT InitInstance() override
    {
        log.push_back("InitInstance");
        return initResult;
    }
    HRESULT OnStart() override
    {
        log.push_back("OnStart");
        return startResult;
    }
    HRESULT OnStop() override
    {
        log.push_back("OnStop");
        return 0;
    }
    HRESULT OnSuspend() override
    {
        log.push_back("OnSuspend");
        return 0;
    }
    HRESULT OnResume() override
    {
        log.push_back("OnResume");
        return 0;
    }
    HRESULT OnDisplayOpened(CKitDisplay*, void*) override
    {
        log.push_back("OnDisplayOpened");
        return openedResult;
    }
    HRESULT RestoreGraphics(CKitDisplay*, void*) override
    {
        log.push_back("RestoreGraphics");
        return 0;
    }
    HRESULT DrawFrame(CKitSurface* back, DWORD flags) override
    {
        // Stored before the script runs, so the script sees its own frame counted: the first frame
        // is number 1. Frames stay out of the log, where they would disturb the comparisons of
        // whole logs.
        frameFlags.push_back(flags);
        if (!back)
            log.push_back("DrawFrame without back buffer");
        if (onFrame)
            onFrame(*this, (int)frameFlags.size());
        return 0;
    }
    HRESULT OnKeyDown(DWORD vk, const KitKeyList* keys) override
    {
        // The suffix appears when the key list is null or its vkUp is zero, so a plain "KeyDown
        // 37" also proves that a filled list was passed.
        log.push_back("KeyDown " + std::to_string(vk) + (keys && keys->vkUp ? "" : " without keys"));
        return 0;
    }
    HRESULT OnKeyUp(DWORD vk, const KitKeyList*) override
    {
        log.push_back("KeyUp " + std::to_string(vk));
        return 0;
    }
    HRESULT OnPenDown(int x, int y) override { return Pen("PenDown", x, y); }
    HRESULT OnPenUp(int x, int y) override { return Pen("PenUp", x, y); }
    HRESULT OnPenDblClick(int x, int y) override { return Pen("PenDblClick", x, y); }
    HRESULT OnPenMove(int x, int y) override { return Pen("PenMove", x, y); }
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Logged before the base class handles the message, to show what was still open when it
        // arrived. This reads m_pDisplay, so a window must not be destroyed after DropDisplay().
        if (message == WM_DESTROY)
            log.push_back(std::string("WM_DESTROY display ") + (m_pDisplay->IsOpen() ? "open" : "closed") +
                          " input " + (m_pInput->IsOpen() ? "open" : "closed"));
        return CApplication::WindowProc(window, message, wParam, lParam);
    }

    // Access for the tests.
    HRESULT Idle() { return IdleStep(); }
    HRESULT MakeWindow() { return CreateMainWindow(); }
    HRESULT Open() { return OpenDisplay(); }
    // Display first, then window: the same order that the failure test demands of Run().
    void EndWindow()
    {
        CloseDisplay();
        DestroyMainWindow();
    }
    bool Active() const { return m_bActive; }
    void SetActive(bool active) { m_bActive = active; }
    bool QuitSet() const { return m_bQuit; }
    bool MinimizeSet() const { return m_bMinimizeRequest; }
    // Replaces the application's own timer. The application owns the new one as well; the returned
    // pointer is only for steering it.
    CManualTimer* UseManualTimer()
    {
        delete m_pTimer;
        auto* timer = new CManualTimer();
        m_pTimer = timer;
        return timer;
    }
    // Leaves the pointer null, as if the display object had never been created; Run() must then
    // report "Out of memory."
    void DropDisplay()
    {
        delete m_pDisplay;
        m_pDisplay = nullptr;
    }
    void UseUnusableRoot()
    {
        delete m_pRoot;
        m_pRoot = new CUnusableRoot();
    }
    void ClearInstance() { m_Config.hInstance = nullptr; }

    // Pumps posted messages through the window procedure.
    void Pump()
    {
        MSG msg;
        // Runs until the queue is empty, so messages posted by a handler are delivered too.
        // WM_QUIT is taken out and dropped, since no loop is there to end.
        while (SysPeekMessage(&msg))
        {
            if (msg.message != WM_QUIT)
                SysDispatchMessage(&msg);
        }
    }

private:
    HRESULT Pen(const char* what, int x, int y)
    {
        log.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
        return 0;
    }
};

// Matches whole entries only and says nothing about their order or number.
bool Contains(const std::vector<std::string>& log, const std::string& entry)
{
    for (const std::string& e : log)
        if (e == entry)
            return true;
    return false;
}
} // namespace

TEST(CApplication, SetErrorTexts)
{
    // A null text is refused with E_FAIL. Two codes replace the caller's text with their own, code
    // 0 leaves it alone, and another code is appended in hex on a new line.
    struct
    {
        const char16_t* text;
        HRESULT code;
        HRESULT result;
        std::u16string error;
    } cases[] = {
        {nullptr, 0, E_FAIL, u"Invalid error code description."},
        {u"Could not open display.", ERR_DISPLAY_NOT_16BIT, 0,
         u"This application requires a 16-bit Pocket PC or Smartphone."},
        {u"Could not open display.", ERR_GX_MISSING, 0,
         u"Missing or incorrect file: \"gx.dll\". Please copy this file to the \\windows folder on this "
         u"device."},
        {u"Out of memory.", 0, 0, u"Out of memory."},
        {u"Could not open display.", ERR_CANNOT_OPEN, 0, u"Could not open display.\nError code=0xc8660060."},
    };
    for (const auto& c : cases)
    {
        CTestApp app;
        EXPECT_EQ(app.SetError(c.text, c.code), c.result);
        EXPECT_EQ(std::u16string(app.GetError()), c.error);
    }
    // No text is cut or overflows, however long.
    CTestApp app;
    std::u16string longText(1000, u'x');
    app.SetError(longText.c_str(), 1);
    EXPECT_EQ(std::u16string(app.GetError()), longText + u"\nError code=0x1.");
}

TEST(CApplication, ClassNameFromTitle)
{
    // Without a class name in the configuration it is made from the title: "Fizzlo Test" gives
    // "Fizzlo Test WndCls". A given name is used as it is.
    CTestApp app;
    EXPECT_EQ(std::u16string(app.GetClassName()), u"Fizzlo Test WndCls");
    AppConfig named = TestConfig();
    named.pszClassName = u"Own";
    CTestApp own(named);
    EXPECT_EQ(std::u16string(own.GetClassName()), u"Own");
}

TEST(CApplication, MessageTableByPostedMessages)
{
    // Declared before the application, so that it is destroyed after it. The other tests with an
    // environment keep this order too.
    CAppTestEnvironment env("msgtable");
    CTestApp app;
    ASSERT_EQ(app.MakeWindow(), 0);
    ASSERT_EQ(app.Open(), 0);
    HWND w = app.GetWindow();
    // Making the window and display may leave messages behind; they are drained and the log is
    // cleared, so the table starts from nothing.
    app.Pump();
    app.log.clear();

    // The log shows keys in decimal: 0x25 is 37 and 0x84 is 132. A repeated key-down is dropped,
    // and for 0x84 only the key-up arrives. While inactive, pen moves are dropped but pen down and
    // up still pass.
    struct
    {
        bool active;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        const char* expected; // null: nothing reaches the application
    } cases[] = {
        {true, WM_KEYDOWN, 0x25, 1 | KEY_REPEAT_BIT, nullptr},
        {true, WM_KEYUP, 0x25, (LPARAM)0xC0000001u, "KeyUp 37"},
        {true, WM_KEYDOWN, 0x25, 1, "KeyDown 37"},
        {true, WM_KEYDOWN, 0x84, 1, nullptr},
        {true, WM_KEYUP, 0x84, (LPARAM)0xC0000001u, "KeyUp 132"},
        {true, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 20), "PenMove 10,20"},
        {false, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 20), nullptr},
        {false, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4), "PenDown 3,4"},
        {false, WM_LBUTTONUP, 0, MAKELPARAM(5, 6), "PenUp 5,6"},
        {true, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(7, 8), "PenDblClick 7,8"},
    };
    for (const auto& c : cases)
    {
        app.SetActive(c.active);
        app.log.clear();
        SysPostMessage(w, c.message, c.wParam, c.lParam);
        app.Pump();
        if (c.expected)
            EXPECT_EQ(app.log, std::vector<std::string>{c.expected}) << c.message;
        else
            EXPECT_TRUE(app.log.empty()) << c.message << " " << (app.log.empty() ? "" : app.log[0]);
    }

    app.SetActive(true);
    // Closing only sets the quit flag here, as no main loop is running; the window still exists
    // and the test must end it.
    SysPostMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    app.Pump();
    EXPECT_TRUE(app.QuitSet());
    app.EndWindow();
}

TEST(CApplication, SuspendAndActivationMoveTheFullScreenCounter)
{
    CAppTestEnvironment env("activation");
    CTestApp app;
    ASSERT_EQ(app.MakeWindow(), 0);
    ASSERT_EQ(app.Open(), 0);
    HWND w = app.GetWindow();
    app.Pump();
    EXPECT_EQ(env.ReadDword(FS_SERVICE_KEY, FS_GAME_ACTIVE_VALUE), 1u); // missing -> 1
    EXPECT_FALSE(SysIsTaskbarShown());

    // Losing the activation asks for a minimise; the next idle step posts the suspension.
    SysPostMessage(w, WM_ACTIVATE, WA_INACTIVE, 0);
    app.Pump();
    EXPECT_TRUE(app.MinimizeSet());
    // Put in before the first idle step, so the wait after it takes no real time.
    app.UseManualTimer();
    app.Idle();
    // Idle() only posts the suspension, so the application is still active until this pump
    // delivers it.
    app.Pump();
    EXPECT_FALSE(app.Active());
    EXPECT_TRUE(Contains(app.log, "OnSuspend"));
    EXPECT_EQ(env.ReadDword(FS_SERVICE_KEY, FS_GAME_ACTIVE_VALUE), 0u);
    EXPECT_TRUE(SysIsTaskbarShown());

    // Coming back needs no idle step: the pump alone resumes, and the counter goes from 0 to 1
    // again.
    SysPostMessage(w, WM_ACTIVATE, WA_ACTIVE, 0);
    app.Pump();
    EXPECT_TRUE(app.Active());
    EXPECT_TRUE(Contains(app.log, "OnResume"));
    EXPECT_EQ(env.ReadDword(FS_SERVICE_KEY, FS_GAME_ACTIVE_VALUE), 1u);
    EXPECT_FALSE(SysIsTaskbarShown());

    // Showing the window activates it, as on the handheld, though no desktop sends a focus event;
    // minimising or hiding it does not.
    app.RequestMinimize();
    app.Idle();
    app.Pump();
    ASSERT_FALSE(app.Active());
    for (int command : {SW_MINIMIZE, SW_HIDE})
    {
        SysShowWindow(w, command);
        app.Pump();
        EXPECT_FALSE(app.Active()) << command;
    }
    SysShowWindow(w, SW_RESTORE);
    app.Pump();
    EXPECT_TRUE(app.Active());
    EXPECT_EQ(env.ReadDword(FS_SERVICE_KEY, FS_GAME_ACTIVE_VALUE), 1u);
    app.EndWindow();
}

TEST(CApplication, FullScreenCounter)
{
    CAppTestEnvironment env("counter");
    // A start adds one to the stored value, a missing one counting as 0: 5 becomes 6. An ordinary
    // end writes 0. With 0x100 in the display mode the end leaves things as they are, so 7 becomes
    // 8 and stays 8.
    struct
    {
        DWORD stored; // 0xDEF0: missing
        DWORD displayMode;
        DWORD whileRunning;
        DWORD atExit;
    } cases[] = {
        {REG_NO_DEFAULT, 1, 1, 0},
        {5, 1, 6, 0},
        {REG_NO_DEFAULT, 0x101, 1, 1},
        {7, 0x101, 8, 8},
    };
    for (const auto& c : cases)
    {
        {
            // The inner block closes the key before the application runs.
            CRegistryKey key(HKEY_LOCAL_MACHINE, FS_SERVICE_KEY, true);
            key.WriteDword(FS_GAME_ACTIVE_VALUE, c.stored); // a stored 0xDEF0 counts as missing
        }
        SysSetTaskbarShown(true);
        // A start sets orientation 0, so beginning with 2 tells a restored orientation from one
        // left alone.
        SysSetScreenOrientation(2);
        CTestApp app(TestConfig(c.displayMode));
        // Neither 0 here nor 99 below is an expected result, so a run that never draws a frame
        // fails the checks.
        DWORD seen = 0;
        DWORD orientation = 99;
        app.onFrame = [&](CTestApp& a, int) {
            seen = env.ReadDword(FS_SERVICE_KEY, FS_GAME_ACTIVE_VALUE);
            orientation = SysGetScreenOrientation();
            a.RequestQuit();
        };
        // Messages left from the round before, such as a quit, must not reach this Run().
        SysResetMessages();
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(seen, c.whileRunning);
        EXPECT_EQ(orientation, 0u);
        EXPECT_EQ(env.ReadDword(FS_SERVICE_KEY, FS_GAME_ACTIVE_VALUE), c.atExit);
        bool leftAlone = (c.displayMode & 0x100) != 0;
        EXPECT_EQ(SysGetScreenOrientation(), leftAlone ? 0u : 2u);
        EXPECT_EQ(SysIsTaskbarShown(), !leftAlone);
    }
}

TEST(CApplication, IdleStepFlags)
{
    CAppTestEnvironment env("idle");
    CTestApp app;
    ASSERT_EQ(app.MakeWindow(), 0);
    ASSERT_EQ(app.Open(), 0);
    app.Pump();
    CManualTimer* timer = app.UseManualTimer();
    timer->Start(30);

    app.Idle();
    // The wait comes after the drawing, so the delay shows one frame later: the second step still
    // draws with 0 and the third gets FRAME_LATE.
    timer->Late(); // the wait after the next frame finds it late
    app.Idle();
    app.Idle();
    EXPECT_EQ(app.frameFlags, (std::vector<DWORD>{0, 0, FRAME_LATE}));

    // Inactive: nothing drawn; the first active frame after it is marked resumed, the next one not.
    app.frameFlags.clear();
    app.SetActive(false);
    SysPostMessage(app.GetWindow(), WM_USER + 50, 0, 0); // the idle wait returns at once
    app.Idle();
    app.Pump();
    EXPECT_TRUE(app.frameFlags.empty());
    app.SetActive(true);
    app.Idle();
    app.Idle();
    app.Idle();
    // Three steps are needed to see the flag come and go: it is on the second frame drawn after
    // the activation, and the third is plain again.
    EXPECT_EQ(app.frameFlags, (std::vector<DWORD>{0, FRAME_RESUMED, 0}));

    // Skipped frames are not drawn; a count of 0 is refused.
    app.frameFlags.clear();
    EXPECT_EQ(app.SkipFrames(0), E_FAIL);
    // The refused 0 must leave nothing pending: exactly two steps pass without a frame and the
    // third draws.
    EXPECT_EQ(app.SkipFrames(2), 0);
    app.Idle();
    app.Idle();
    EXPECT_TRUE(app.frameFlags.empty());
    app.Idle();
    EXPECT_EQ(app.frameFlags.size(), 1u);
    app.EndWindow();
}

TEST(CApplication, RunFailuresCloseWhatWasOpened)
{
    // The order matters: the faults stand in the order in which Run() meets them, and the checks
    // below compare with >=. A new fault must go in at its place in the start, not at the end.
    enum Fault
    {
        NoDisplayObject,
        UnusableRoot,
        NoInstance,
        InitFails,
        RegisterFails,
        CreateFails,
        DisplayFails,
        StartFails,
        DisplayOpenedFails,
    };
    // A failing OnStart or OnDisplayOpened still lets Run() return 0 with no error text; only
    // GetStartResult() tells of it. windowMade selects the cases whose clean-up is checked.
    struct
    {
        Fault fault;
        HRESULT result;
        std::u16string error;
        bool windowMade;
    } cases[] = {
        {NoDisplayObject, E_FAIL, u"Out of memory.", false},
        {UnusableRoot, E_FAIL, u"Out of memory.", false},
        {NoInstance, E_FAIL, u"Invalid configuration.", false},
        {InitFails, ERR_FAILED, u"", false},
        {RegisterFails, E_FAIL, u"Could not register main window class.", false},
        {CreateFails, E_FAIL, u"Could not create main window.", false},
        {DisplayFails, ERR_FAILED, u"Could not open display.\nError code=0xc8660001.", true},
        {StartFails, 0, u"", true},
        {DisplayOpenedFails, 0, u"", true},
    };
    for (const auto& c : cases)
    {
        CAppTestEnvironment env("runfail");
        // Differs from the 0 that a start sets, so the check after Run() can tell that it was
        // restored.
        SysSetScreenOrientation(1);
        CTestApp app;
        switch (c.fault)
        {
        case NoDisplayObject:
            app.DropDisplay();
            break;
        case UnusableRoot:
            app.UseUnusableRoot();
            break;
        case NoInstance:
            app.ClearInstance();
            break;
        case InitFails:
            app.initResult = ERR_FAILED;
            break;
        case RegisterFails:
            SysSetWindowFaults(SSysWindowFaults{true, false});
            break;
        case CreateFails:
            SysSetWindowFaults(SSysWindowFaults{false, true});
            break;
        case DisplayFails:
            // A desktop that cannot be reached.
            ::unsetenv("FIZZLO_VIDEO");
            ::setenv("SDL_VIDEODRIVER", "fz_no_such_driver", 1);
            break;
        case StartFails:
            app.startResult = E_FAIL;
            break;
        case DisplayOpenedFails:
            app.openedResult = E_FAIL;
            break;
        }
        HRESULT result = app.Run();
        ::setenv("FIZZLO_VIDEO", "null", 1);
        ::unsetenv("SDL_VIDEODRIVER");
        // Faults and environment hold for the whole process, so they are put back right after
        // Run(), before the next case can meet them.
        SysSetWindowFaults(SSysWindowFaults{});

        EXPECT_EQ(result, c.result) << c.fault;
        EXPECT_EQ(std::u16string(app.GetError()), c.error) << c.fault;
        EXPECT_EQ(Contains(app.log, "InitInstance"), c.fault >= InitFails) << c.fault;
        EXPECT_TRUE(app.frameFlags.empty()) << c.fault;
        EXPECT_EQ(SysWindowFind(app.GetClassName(), nullptr), 0u) << c.fault;
        EXPECT_EQ(app.GetWindow(), 0u) << c.fault;
        if (c.windowMade)
        {
            // Display and input were closed before the window went; orientation and taskbar are back.
            EXPECT_TRUE(Contains(app.log, "WM_DESTROY display closed input closed")) << c.fault;
            EXPECT_EQ(SysGetScreenOrientation(), 1u) << c.fault;
            EXPECT_TRUE(SysIsTaskbarShown()) << c.fault;
            EXPECT_EQ(env.ReadDword(FS_SERVICE_KEY, FS_GAME_ACTIVE_VALUE), 0u) << c.fault;
        }
        // OnStop runs after a failed start as after every ordinary end.
        EXPECT_EQ(Contains(app.log, "OnStop"), c.fault >= StartFails) << c.fault;
        // Holds for every case, including the two where Run() itself returned 0.
        EXPECT_EQ(FAILED(app.GetStartResult()), true) << c.fault;
    }
}

TEST(CApplication, ExistingWindowOfSameClassAndTitleTakesOver)
{
    CAppTestEnvironment env("takeover");
    RECT rect = {0, 0, 10, 10};
    // Class name and title must equal those that TestConfig() leads to, or the application would
    // not find this window and would start normally.
    SYSWND other = SysWindowCreate(u"Fizzlo Test WndCls", u"Fizzlo Test", rect, true);
    ASSERT_NE(other, 0u);
    CTestApp app;
    EXPECT_EQ(app.Run(), 0);
    // Not even InitInstance may be called: the start gives way before any hook and still counts as
    // a success.
    EXPECT_TRUE(app.log.empty());
    // The application leaves the other window alone, so the test destroys it; otherwise a later
    // start with this title would give way to it too.
    SysWindowDestroy(other);
}
