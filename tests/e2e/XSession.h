// Real windows for tests and benchmarks: a virtual X screen of a given size with a window manager, the
// game's programs started on it as child processes, and the X tools that find, click and read windows.
#pragma once

#include "tests/e2e/ProgramRun.h"
#include "tests/support/TestFiles.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Waits until the condition holds, checking every 50 ms; false after the timeout.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// The output of a shell command, without its last line break.
std::string Output(const std::string& command);

// A child process with the environment given (added to this one's, in place of its variables of the
// same names; FIZZLO_ variables dropped); its output goes to /dev/null. Ended with SIGTERM (then
// SIGKILL) when it is destroyed.
class CChild
{
public:
    CChild(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    // A copy of this process (forked) that sets the environment given, runs body and ends with what it
    // returns.
    CChild(const std::function<int()>& body, const std::vector<std::string>& env);
    ~CChild() { Stop(); }
    CChild(const CChild&) = delete;
    CChild& operator=(const CChild&) = delete;

    pid_t Pid() const { return m_Pid; }
    bool Running();
    // The exit status once it has ended (128 + the signal that ended it), else -1.
    int Status() const { return m_nStatus; }
    void Stop();
    // The processor time it has used so far (user and system, all its threads), in seconds; -1 when
    // it cannot be read.
    double CpuSeconds() const;

private:
    pid_t m_Pid = -1;
    bool m_bExited = false;
    int m_nStatus = -1;
};

// A window's client area in screen coordinates and the frame the window manager adds.
struct SFrame
{
    long x = 0, y = 0, width = 0, height = 0;
    long left = 0, right = 0, top = 0, bottom = 0;
    bool ok = false;
};

// An X server of width x height (Xvfb) on a free display with a window manager (openbox). Every program
// it starts (the server, the window manager, the X tools, the games) has a home and XDG folders of the
// session's own in the temporary folder, so that what they keep there (the window manager's log and
// sessions, the graphics stack's caches, settings) stays out of the real home and goes with the session.
class CXSession
{
public:
    CXSession();
    ~CXSession();
    CXSession(const CXSession&) = delete;
    CXSession& operator=(const CXSession&) = delete;

    // The tools the sessions and their tests use; the first one missing, or "".
    static std::string MissingTool();
    // Starts the server and the window manager (unless told not to); false with Error() when either
    // does not come up.
    bool Start(long width, long height, bool manager = true);
    // Starts the window manager on a running server: it takes the windows already shown too.
    bool StartManager();
    std::string Error() const { return m_Error; }
    long Width() const { return m_nWidth; }
    long Height() const { return m_nHeight; }

    // "DISPLAY=:N".
    std::string Display() const;
    // ":N", the display's own name.
    std::string DisplayName() const;
    // The environment of a program on this screen: the display, the home and the XDG folders.
    std::vector<std::string> Environment() const;
    // The output of an X tool's command line run on this screen.
    std::string Run(const std::string& command) const;
    // Starts a program on this screen.
    std::unique_ptr<CChild> Spawn(const std::vector<std::string>& argv,
                                  std::vector<std::string> env = {}) const;
    // Runs body in a copy of this process on this screen.
    std::unique_ptr<CChild> Fork(const std::function<int()>& body) const;
    // Starts a build of the game in the run's folder with a real window and silent sound; the
    // program from programsDir when given, else from the build.
    std::unique_ptr<CChild> StartGame(const std::string& program, const CProgramRun& run,
                                      const std::string& programsDir = "") const;

    SFrame FrameOf(const std::string& window) const;
    // The visible top-level window of a process once it has settled at width x height, whole inside
    // the screen and centred on it, or "" after the timeout. The window is looked up again each time
    // (the game's first window may be made again with its renderer).
    std::string SettledWindowOf(pid_t pid, long width, long height, SFrame& f,
                                std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    // The active window's id, as xdotool prints it.
    std::string ActiveWindow() const;
    // Sizes a window's client area as the player would.
    void SizeWindow(const std::string& window, long width, long height) const;
    // Gives a window the focus until the window manager says it has it; false after the timeout.
    bool Activate(const std::string& window) const;

    // A point of a picture of pictureW x pictureH shown in the window's client area, on the screen.
    static long ScreenX(const SFrame& f, long x, long pictureW);
    static long ScreenY(const SFrame& f, long y, long pictureH);
    // Whether the screen shows the place's picture pixel there (the 5:6:5 colours widened to 8 bits
    // may differ in their low bits).
    bool Shows(const SFrame& f, const SPlace& place, long pictureW, long pictureH) const;
    // A left click at a point of the picture.
    void Click(const SFrame& f, const SPlace& place, long pictureW, long pictureH) const;
    // The left button pressed at one point of the picture, moved to another and released there.
    void Drag(const SFrame& f, const SPlace& from, const SPlace& to, long pictureW, long pictureH) const;
    // The screen's pixels in a rectangle of width x height at x, y: three bytes (red, green, blue) a
    // pixel, row by row; empty when they cannot be read.
    std::vector<unsigned char> Grab(long x, long y, long width, long height) const;
    // A digest of the screen's pixels in a rectangle of the picture (right and bottom excluded).
    std::string Digest(const SFrame& f, const RECT& rect, long pictureW, long pictureH) const;
    // Taps the intro until the main menu's button shows; false when it never does.
    bool PassIntro(const SFrame& f, const SBuildPlaces& places) const;

private:
    // The home and the XDG folders alone.
    std::vector<std::string> HomeEnvironment() const;
    // The environment as a shell command's assignments, quoted.
    std::string ShellEnvironment() const;

    CTestDir m_Folder; // the home and the runtime folder
    int m_nDisplay = -1;
    long m_nWidth = 0;
    long m_nHeight = 0;
    std::string m_Error;
    std::unique_ptr<CChild> m_pServer;
    std::unique_ptr<CChild> m_pManager;
};

// In a sanitizer build the desktop's own libraries (message bus, graphics driver) leak at exit; the
// game's own leaks are checked by the headless runs.
std::string NoLeakCheck();
