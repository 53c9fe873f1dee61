// The real fizzlo and fizzlo_qvga in real windows on a virtual X screen of 1366 x 768 with a window
// manager: each opens whole inside the screen; a second window taking the focus leaves the game
// running; minimising the game deactivates it, which ends it with the game saved. Skipped when the
// X server or the window manager cannot be started.
#include "tests/e2e/ProgramRun.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
using namespace std::chrono_literals;

// Waits until the condition holds, checking every 50 ms; false after the timeout.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A child process with the environment given (added to this one's, in place of its variables of the
// same names; FIZZLO_ variables dropped); its output goes to /dev/null.
class CChild
{
public:
    CChild(const std::vector<std::string>& argv, const std::vector<std::string>& env)
    {
        auto given = [&](const std::string& entry) {
            for (const std::string& e : env)
                if (entry.rfind(e.substr(0, e.find('=') + 1), 0) == 0)
                    return true;
            return false;
        };
        std::vector<std::string> all;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("FIZZLO_", 0) != 0 && !given(*e))
                all.push_back(*e);
        all.insert(all.end(), env.begin(), env.end());
        std::vector<char*> args, envp;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : all)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_Pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CChild() { Stop(); }
    CChild(const CChild&) = delete;
    CChild& operator=(const CChild&) = delete;

    pid_t Pid() const { return m_Pid; }
    bool Running()
    {
        if (m_Pid <= 0 || m_bExited)
            return false;
        int status = 0;
        if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid)
        {
            m_bExited = true;
            m_nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return false;
        }
        return true;
    }
    int Status() const { return m_nStatus; }
    void Stop()
    {
        if (Running())
        {
            ::kill(m_Pid, SIGTERM);
            if (!WaitFor([this] { return !Running(); }, 10s))
            {
                ::kill(m_Pid, SIGKILL);
                WaitFor([this] { return !Running(); }, 10s);
            }
        }
    }

private:
    pid_t m_Pid = -1;
    bool m_bExited = false;
    int m_nStatus = -1;
};

// The output of a shell command.
std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        ::pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// In a sanitizer build the desktop's own libraries (message bus, graphics driver) leak at exit; the
// game's own leaks are checked by the headless runs.
std::string NoLeakCheck()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (options && *options ? std::string(options) + ":" : "") +
           "detect_leaks=0";
}

bool HasProgram(const char* name)
{
    return !Output(std::string("command -v ") + name).empty();
}

struct SFrame
{
    long x = 0, y = 0, width = 0, height = 0;      // the client area, in screen coordinates
    long left = 0, right = 0, top = 0, bottom = 0; // the frame the window manager adds
    bool ok = false;
};

long Field(const std::string& text, const std::string& label)
{
    size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + label.size());
}

bool Inside(const SFrame& f, long screenW, long screenH)
{
    return f.ok && f.x - f.left >= 0 && f.y - f.top >= 0 && f.x + f.width + f.right <= screenW &&
           f.y + f.height + f.bottom <= screenH;
}

// The window at its size, inside the 1366 x 768 screen and centred on it, frame included, within the
// frame's own size (the window manager may hold it elsewhere for a moment while it grows).
// The process that holds an X display's lock file, or -1.
pid_t LockHolder(int display)
{
    std::ifstream lock("/tmp/.X" + std::to_string(display) + "-lock");
    long pid = -1;
    return lock >> pid ? (pid_t)pid : -1;
}

bool Settled(const SFrame& f, long width, long height)
{
    long slack = 2 + f.left + f.right + f.top + f.bottom;
    return Inside(f, 1366, 768) && f.width == width && f.height == height &&
           std::labs((f.x + f.width / 2) - 683) <= slack && std::labs((f.y + f.height / 2) - 384) <= slack;
}

class DesktopWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "xev", "import"})
            if (!HasProgram(tool))
                GTEST_SKIP() << tool << " is not installed";
        // A free display: no lock file and no socket. Tests running side by side may pick the same
        // one; the server that holds its lock is the one that got it.
        for (int n = 90; n < 130 && m_nDisplay < 0; ++n)
        {
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (std::filesystem::exists(lock) || std::filesystem::exists(socket))
                continue;
            auto server =
                std::make_unique<CChild>(std::vector<std::string>{"Xvfb", ":" + std::to_string(n), "-screen",
                                                                  "0", "1366x768x24", "-nolisten", "tcp"},
                                         std::vector<std::string>{});
            auto ours = [&] { return std::filesystem::exists(socket) && LockHolder(n) == server->Pid(); };
            if (WaitFor([&] { return ours() || !server->Running(); }, 20s) && server->Running() && ours())
            {
                m_nDisplay = n;
                m_pServer = std::move(server);
            }
        }
        if (m_nDisplay < 0)
            GTEST_SKIP() << "no X server could be started";
        // The server takes clients once it answers (its socket may come first). The window manager is up
        // once it names its check window; one that could not connect yet is started again.
        if (!WaitFor([&] { return Output(Display() + " xprop -root WM_NAME >/dev/null && echo up") == "up"; },
                     20s))
            GTEST_SKIP() << "the X server did not answer";
        if (!WaitFor(
                [&] {
                    if (!m_pManager || !m_pManager->Running())
                        m_pManager = std::make_unique<CChild>(std::vector<std::string>{"openbox"}, Env());
                    return Output(Display() + " xprop -root _NET_SUPPORTING_WM_CHECK").find("window id #") !=
                           std::string::npos;
                },
                30s))
            GTEST_SKIP() << "the window manager did not start";
    }

    void TearDown() override
    {
        m_Others.clear();
        m_pManager.reset();
        m_pServer.reset();
    }

    std::vector<std::string> Env() const { return {"DISPLAY=:" + std::to_string(m_nDisplay)}; }
    std::string Display() const { return "DISPLAY=:" + std::to_string(m_nDisplay); }

    // Starts a build of the game in the run's folder, with a real window and silent sound.
    std::unique_ptr<CChild> StartGame(const char* program, const CProgramRun& run)
    {
        std::string folder = run.File("").string();
        return std::make_unique<CChild>(
            std::vector<std::string>{BinaryPath(std::string("programs/") + program)},
            std::vector<std::string>{"DISPLAY=:" + std::to_string(m_nDisplay), "FIZZLO_AUDIO=null",
                                     "FIZZLO_REGISTRY=" + run.Registry(), "FIZZLO_PROGRAM_DIR=" + folder,
                                     "FIZZLO_FAKE_FREE_MEMORY=100000000", NoLeakCheck()});
    }

    // The screen's pixel at a point of the picture shown in the window at scale 1 is the place's
    // picture's (the 5:6:5 picture widened to 8 bits a colour may differ in its low bits).
    bool Shows(const SFrame& f, const SPlace& place)
    {
        std::string text =
            Output(Display() + " import -window root -crop 1x1+" + std::to_string(f.x + place.x) + "+" +
                   std::to_string(f.y + place.y) + " -depth 8 txt:-");
        size_t hash = text.rfind('#'); // the pixel's line comes last
        if (hash == std::string::npos || text.size() < hash + 7)
            return false;
        unsigned long rgb = std::strtoul(text.substr(hash + 1, 6).c_str(), nullptr, 16);
        long shown[3] = {(long)(rgb >> 16) & 0xFF, (long)(rgb >> 8) & 0xFF, (long)rgb & 0xFF};
        long want[3] = {(long)(place.pixel & 0xFF), (long)(place.pixel >> 8) & 0xFF,
                        (long)(place.pixel >> 16) & 0xFF};
        for (int i = 0; i < 3; ++i)
            if (std::labs(shown[i] - want[i]) > 8)
                return false;
        return true;
    }

    // A left click at a point of the picture shown in the window at scale 1.
    void Click(const SFrame& f, const SPlace& place)
    {
        Output(Display() + " xdotool mousemove --sync " + std::to_string(f.x + place.x) + " " +
               std::to_string(f.y + place.y) + " click 1");
    }

    // The visible top-level window of a process once it has settled at width x height (see Settled),
    // or "". The window is looked up again each time: the game's first window may be made again.
    std::string SettledWindowOf(pid_t pid, long width, long height, SFrame& f)
    {
        std::string id;
        bool settled = WaitFor(
            [&] {
                id = Output(Display() + " xdotool search --onlyvisible --pid " + std::to_string(pid) +
                            " 2>/dev/null | head -1");
                f = id.empty() ? SFrame{} : FrameOf(id);
                return Settled(f, width, height);
            },
            30s);
        return settled ? id : "";
    }

    SFrame FrameOf(const std::string& window)
    {
        SFrame f;
        std::string info = Output(Display() + " xwininfo -id " + window);
        f.x = Field(info, "Absolute upper-left X:");
        f.y = Field(info, "Absolute upper-left Y:");
        f.width = Field(info, "Width:");
        f.height = Field(info, "Height:");
        std::string extents = Output(Display() + " xprop -id " + window + " _NET_FRAME_EXTENTS");
        size_t eq = extents.find('=');
        if (eq != std::string::npos)
        {
            std::string values = extents.substr(eq + 1);
            for (char& ch : values)
                if (ch == ',')
                    ch = ' ';
            std::istringstream(values) >> f.left >> f.right >> f.top >> f.bottom;
        }
        f.ok = f.width > 0 && f.height > 0;
        return f;
    }

    int m_nDisplay = -1;
    std::unique_ptr<CChild> m_pServer;
    std::unique_ptr<CChild> m_pManager;
    std::vector<std::unique_ptr<CChild>> m_Others;
};

} // namespace

TEST_F(DesktopWindowTest, BothBuildsOpenWholeInsideASmallScreenAtTheLargestScaleThatFits)
{
    struct
    {
        SBuildRun build;
        long scale; // 1366 x 768 less the frame holds one VGA picture, two QVGA pictures
    } cases[] = {{{"fizzlo", 480, 640}, 1}, {{"fizzlo_qvga", 240, 320}, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.build.program);
        CTestDir dir;
        CProgramRun run(c.build.program, dir.Path() / c.build.program);
        std::unique_ptr<CChild> game = StartGame(c.build.program, run);
        // The window settles at the scale, inside the screen and centred on it.
        SFrame f;
        std::string window =
            SettledWindowOf(game->Pid(), c.build.width * c.scale, c.build.height * c.scale, f);
        EXPECT_FALSE(window.empty()) << "at " << f.x << "," << f.y << " " << f.width << "x" << f.height
                                     << ", frame " << f.left << " " << f.right << " " << f.top << " "
                                     << f.bottom;
        EXPECT_TRUE(game->Running());
        game->Stop();
    }
}
TEST_F(DesktopWindowTest, AnotherWindowTakingTheFocusLeavesTheGameRunningAndMinimisingEndsAndSavesIt)
{
    const SBuildPlaces places = ReadPlaces("fizzlo", 480, 640);
    CTestDir dir;
    CProgramRun run("fizzlo", dir.Path() / "fizzlo");
    std::unique_ptr<CChild> game = StartGame("fizzlo", run);
    SFrame f;
    std::string window = SettledWindowOf(game->Pid(), 480, 640, f);
    ASSERT_FALSE(window.empty()) << "at " << f.x << "," << f.y << " " << f.width << "x" << f.height;
    // The window manager may leave a new window without the focus on a busy machine: the player's
    // click in it gives it the focus.
    std::string active;
    ASSERT_TRUE(WaitFor(
        [&] {
            active = Output(Display() + " xdotool getactivewindow");
            if (active == window)
                return true;
            Output(Display() + " xdotool windowactivate --sync " + window);
            return false;
        },
        30s))
        << "the game never had the focus (active: " << active << ", game: " << window << ")";

    // Past the intro into a new game, clicking each button once it is drawn.
    // The intro takes a tap only once it is up: tap a corner clear of the main menu's buttons until
    // the menu shows.
    const SPlace& menu = places.buttons.at("mainmenu_newgame_btn");
    bool pastIntro = false;
    for (int tries = 0; tries < 6 && !pastIntro; ++tries)
    {
        Click(f, SPlace{20, 620, 0});
        pastIntro = WaitFor([&] { return Shows(f, menu); }, 5s);
    }
    ASSERT_TRUE(pastIntro) << "no main menu";
    for (const char* button : {"mainmenu_newgame_btn", "newgame_startgame_btn"})
    {
        SCOPED_TRACE(button);
        const SPlace& place = places.buttons.at(button);
        ASSERT_TRUE(WaitFor([&] { return Shows(f, place); }, 30s)) << "not drawn";
        Click(f, place);
    }
    const SPlace& inGame = places.buttons.at("mainwnd_menu_btn");
    ASSERT_TRUE(WaitFor([&] { return Shows(f, inGame); }, 30s)) << "no game";

    // Another window takes the focus beside the game: the game goes on.
    m_Others.push_back(std::make_unique<CChild>(
        std::vector<std::string>{"xev", "-geometry", "120x120+0+0", "-name", "fizzlo-other"}, Env()));
    std::string other;
    ASSERT_TRUE(WaitFor(
        [&] {
            other =
                Output(Display() + " xdotool search --onlyvisible --name fizzlo-other 2>/dev/null | head -1");
            return !other.empty();
        },
        30s));
    Output(Display() + " xdotool windowactivate --sync " + other);
    ASSERT_TRUE(WaitFor([&] { return Output(Display() + " xdotool getactivewindow") == other; }, 30s));
    // A game that took the focus loss for a deactivation would end at once; give it time to.
    EXPECT_FALSE(WaitFor([&] { return !game->Running(); }, 3s)) << "the game ended when it lost the focus";
    EXPECT_TRUE(Shows(f, inGame)) << "the game left its screen";

    // Minimised, it is deactivated: the game ends normally and is saved.
    Output(Display() + " xdotool windowminimize --sync " + window);
    ASSERT_TRUE(WaitFor([&] { return !game->Running(); }, 60s)) << "the minimised game kept running";
    EXPECT_EQ(0, game->Status());
    std::vector<std::string> sections = run.SavedSections();
    ASSERT_FALSE(sections.empty()) << "no saved game";
    EXPECT_EQ("finalize", sections.back());
}
