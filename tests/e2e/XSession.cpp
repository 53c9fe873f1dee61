/*
 * Runs child processes and drives a private Xvfb screen with openbox on it through shell tools
 * such as xdotool, xprop and import. A session first finds a free display and starts its server
 * there, then the window manager; the display number chosen then goes into the environment of each
 * later program and command. Frames read from a window turn points of the game's picture into
 * screen points, which clicks, drags and pixel checks share. Nearly each step that depends on
 * another process is polled through WaitFor, since X clients and servers give no direct sign of
 * being ready.
 */
#include "tests/e2e/XSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves it to the program to declare this variable; no header is sure to do so.
extern char** environ;

using namespace std::chrono_literals;

// The condition is tested before the clock, so it runs at least once even with a zero timeout. A
// check in progress is not cut short: one that takes 5 s itself can carry the wait that far past
// the end.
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

// The parentheses make a subshell, so the redirection silences the errors of a whole pipeline or
// && list and not just of its last command. The exit status is dropped: a command that fails
// without printing gives "", the same as one with nothing to say.
std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen(("(" + command + ") 2>/dev/null").c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        ::pclose(pipe);
    }
    // Trims all line breaks and spaces at the end, so "42 \n\n" becomes "42" and ids can be
    // compared as text. Binary output must not come this way; see Grab.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Options already set are kept and detect_leaks=0 goes last, where it overrides an earlier setting
// of the same flag: "halt_on_error=1" gives "ASAN_OPTIONS=halt_on_error=1:detect_leaks=0".
std::string NoLeakCheck()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (options && *options ? std::string(options) + ":" : "") +
           "detect_leaks=0";
}

// Needs a non-empty argv, since args[0] is the program, looked up in PATH when it has no slash.
// Each entry of env must have the form NAME=value.
CChild::CChild(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    // Compares up to and including the '=', so that a given "HOME=/a" replaces HOME but leaves a
    // variable such as HOMEPAGE alone.
    auto given = [&](const std::string& entry) {
        for (const std::string& e : env)
            if (entry.rfind(e.substr(0, e.find('=') + 1), 0) == 0)
                return true;
        return false;
    };
    // Inherited FIZZLO_ variables are dropped so that the caller's shell cannot change what a
    // child does; those in env are added afterwards and do get through.
    std::vector<std::string> all;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("FIZZLO_", 0) != 0 && !given(*e))
            all.push_back(*e);
    all.insert(all.end(), env.begin(), env.end());
    // These arrays point into the strings of argv and all, so neither vector may change between
    // here and the spawn.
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
    // On failure the pid is set to -1, which Running and Stop take as a child that is not there.
    if (posix_spawnp(&m_Pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        m_Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

// The copy keeps the whole environment of this process and only overwrites the variables given. It
// leaves through _exit, so exit handlers and static destructors inherited from the parent do not
// run a second time in it.
CChild::CChild(const std::function<int()>& body, const std::vector<std::string>& env)
{
    m_Pid = ::fork();
    if (m_Pid == 0)
    {
        for (const std::string& e : env)
        {
            size_t eq = e.find('=');
            ::setenv(e.substr(0, eq).c_str(), eq == std::string::npos ? "" : e.c_str() + eq + 1, 1);
        }
        ::_exit(body());
    }
}

// This is also what collects the ended child: Status stays -1 until a call here has seen the end.
bool CChild::Running()
{
    // Once the child is collected its pid may be given to another process, so it must not be
    // waited for or signalled again.
    if (m_Pid <= 0 || m_bExited)
        return false;
    int status = 0;
    if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid)
    {
        m_bExited = true;
        // A child that returns 3 gives 3; one ended by SIGTERM (15) gives 143.
        m_nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

// Polls through Running, so the child is collected as well as ended. It has 10 s to leave on
// SIGTERM before SIGKILL, and calling this again once it has ended does nothing.
void CChild::Stop()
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

double CChild::CpuSeconds() const
{
    std::ifstream stat("/proc/" + std::to_string(m_Pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which ends with the last ')': state is field 3, utime 14,
    // stime 15.
    size_t close = text.rfind(')');
    // The file is empty or absent when there is no such process, and then no ')' is found.
    if (close == std::string::npos)
        return -1;
    // Skips the ')' and the space after it, so the first field read is number 3. Counting from the
    // last ')' keeps a command name with spaces or brackets from shifting the fields.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n)
    {
        if (n == 14)
            utime = std::strtoull(field.c_str(), nullptr, 10);
        else if (n == 15)
            stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    if (!fields)
        return -1;
    // The kernel counts in clock ticks: with 100 ticks a second, utime 150 and stime 50 make 2.0
    // s.
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

namespace
{
// The process that holds an X display's lock file, or -1.
pid_t LockHolder(int display)
{
    // The file holds the pid as padded decimal text; the stream skips the padding, and a file that
    // is absent or still empty gives -1.
    std::ifstream lock("/tmp/.X" + std::to_string(display) + "-lock");
    long pid = -1;
    return lock >> pid ? (pid_t)pid : -1;
}

// Reads the number after the first occurrence of the label; atol skips the spaces between. A
// missing label gives -1, which FrameOf relies on to reject a window that is gone.
long Field(const std::string& text, const std::string& label)
{
    size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + label.size());
}
} // namespace

CXSession::CXSession()
{
    for (const char* folder :
         {"home/.cache", "home/.config", "home/.local/share", "home/.local/state", "run"})
        std::filesystem::create_directories(m_Folder.Path(folder));
    // The XDG rules want the runtime folder open to its owner alone (mode 0700), and programs may
    // refuse or complain about one that is not.
    std::filesystem::permissions(m_Folder.Path("run"), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

CXSession::~CXSession()
{
    // The manager goes first, while its server still runs. Both must have ended before m_Folder is
    // destroyed, as their homes are in it.
    m_pManager.reset();
    m_pServer.reset();
}

std::string CXSession::MissingTool()
{
    // "command -v" prints the path of a tool the shell can find and nothing otherwise, so empty
    // output means missing.
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "xev", "import"})
        if (Output(std::string("command -v ") + tool).empty())
            return tool;
    return "";
}

bool CXSession::Start(long width, long height, bool manager)
{
    m_nWidth = width;
    m_nHeight = height;
    std::string missing = MissingTool();
    if (!missing.empty())
    {
        m_Error = missing + " is not installed (scripts/setup installs it)";
        return false;
    }
    // The server never resets when its last client goes (as it does between two runs without a window
    // manager), so that a client connecting then is never refused.
    // A free display: no lock file and no socket. Sessions starting side by side may pick the same
    // one; the server that holds its lock is the one that got it.
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // A server that does not get its display is ended when its pointer goes out of scope at the
    // end of the round, before the next number is tried.
    for (int n = 90; n < 130 && m_nDisplay < 0; ++n)
    {
        std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (std::filesystem::exists(lock) || std::filesystem::exists(socket))
            continue;
        // Takes the home variables alone, as there is no display number to pass on yet.
        auto server =
            std::make_unique<CChild>(std::vector<std::string>{"Xvfb", ":" + std::to_string(n), "-screen", "0",
                                                              screen, "-nolisten", "tcp", "-noreset"},
                                     HomeEnvironment());
        // The socket alone proves nothing, since another session's server may have made it; the
        // pid in the lock file tells whose it is.
        auto ours = [&] { return std::filesystem::exists(socket) && LockHolder(n) == server->Pid(); };
        // The wait also ends early when the server exits, as it does when it loses the race for
        // the display, so both conditions are tested again afterwards.
        if (WaitFor([&] { return ours() || !server->Running(); }, 20s) && server->Running() && ours())
        {
            m_nDisplay = n;
            m_pServer = std::move(server);
        }
    }
    if (m_nDisplay < 0)
    {
        m_Error = "no X server could be started on the displays :90 to :129";
        return false;
    }
    // The server takes clients once it answers (its socket may come first).
    if (!WaitFor([&] { return Run("xprop -root WM_NAME >/dev/null && echo up") == "up"; }, 30s))
    {
        m_Error = "the X server on " + Display() + " did not answer";
        return false;
    }
    return !manager || StartManager();
}

bool CXSession::StartManager()
{
    // The window manager is up once it names its check window; one that could not connect yet is
    // started again.
    if (!WaitFor(
            [&] {
                // Assigning a new child destroys the old one. A manager still running is kept, so
                // a slow start is not interrupted by the polling.
                if (!m_pManager || !m_pManager->Running())
                    m_pManager = Spawn({"openbox"});
                return Run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id #") != std::string::npos;
            },
            60s))
    {
        m_Error = "the window manager did not start on " + Display();
        return false;
    }
    // A window mapped while the manager still starts up may never be managed (nor shown): it is ready
    // once a probe window shows, the probe being made again after a while.
    if (!WaitFor(
            [&] {
                // The probe belongs to one round: it is closed when the round returns, whether it
                // was seen or not, so none is left on the screen. One that does not show within 5
                // s is replaced in the next round.
                std::unique_ptr<CChild> probe =
                    Spawn({"xev", "-geometry", "10x10+0+0", "-name", "fizzlo-probe"});
                return WaitFor(
                    [&] { return !Run("xdotool search --onlyvisible --name fizzlo-probe").empty(); }, 5s);
            },
            60s))
    {
        m_Error = "the window manager on " + Display() + " shows no window";
        return false;
    }
    return true;
}

std::string CXSession::Display() const
{
    return "DISPLAY=" + DisplayName();
}

std::vector<std::string> CXSession::HomeEnvironment() const
{
    const std::string home = m_Folder.Path("home").string();
    return {"HOME=" + home,
            "XDG_CACHE_HOME=" + home + "/.cache",
            "XDG_CONFIG_HOME=" + home + "/.config",
            "XDG_DATA_HOME=" + home + "/.local/share",
            "XDG_STATE_HOME=" + home + "/.local/state",
            "XDG_RUNTIME_DIR=" + m_Folder.Path("run").string()};
}

std::vector<std::string> CXSession::Environment() const
{
    std::vector<std::string> environment = HomeEnvironment();
    environment.push_back(Display());
    return environment;
}

// The result goes in front of a command, where the shell applies it to that one simple command
// only. In "a | b" or "a && b" just a gets the session's variables, so the X tool has to come
// first.
std::string CXSession::ShellEnvironment() const
{
    std::string assignments;
    for (const std::string& variable : Environment())
    {
        size_t eq = variable.find('=');
        std::string quoted = "'";
        // A quote cannot be escaped inside single quotes, so it closes them, adds an escaped quote
        // and opens them again: it's becomes 'it'\''s'.
        for (char ch : variable.substr(eq + 1))
            quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        assignments += variable.substr(0, eq + 1) + quoted + "' ";
    }
    return assignments;
}

std::string CXSession::DisplayName() const
{
    return ":" + std::to_string(m_nDisplay);
}

std::string CXSession::Run(const std::string& command) const
{
    return Output(ShellEnvironment() + command);
}

// Three layers result: env first, then the session's variables, then what CChild inherits from
// this process for names in neither.
std::unique_ptr<CChild> CXSession::Spawn(const std::vector<std::string>& argv,
                                         std::vector<std::string> env) const
{
    // The variables given win over the session's.
    for (const std::string& variable : Environment())
    {
        const std::string name = variable.substr(0, variable.find('=') + 1);
        if (std::none_of(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; }))
            env.push_back(variable);
    }
    return std::make_unique<CChild>(argv, env);
}

std::unique_ptr<CChild> CXSession::Fork(const std::function<int()>& body) const
{
    return std::make_unique<CChild>(body, Environment());
}

std::unique_ptr<CChild> CXSession::StartGame(const std::string& program, const CProgramRun& run,
                                             const std::string& programsDir) const
{
    std::string path = programsDir.empty() ? BinaryPath("programs/" + program) : programsDir + "/" + program;
    // The FIZZLO_ settings have to be passed here, because CChild drops the ones inherited.
    return Spawn({path}, {"FIZZLO_AUDIO=null", "FIZZLO_REGISTRY=" + run.Registry(),
                          "FIZZLO_PROGRAM_DIR=" + run.File("").string(), "FIZZLO_FAKE_FREE_MEMORY=100000000",
                          NoLeakCheck()});
}

SFrame CXSession::FrameOf(const std::string& window) const
{
    SFrame f;
    std::string info = Run("xwininfo -id " + window);
    f.x = Field(info, "Absolute upper-left X:");
    f.y = Field(info, "Absolute upper-left Y:");
    f.width = Field(info, "Width:");
    f.height = Field(info, "Height:");
    // The property lists left, right, top and bottom, as in "= 1, 1, 20, 5". Without it xprop
    // prints no '=', and the extents stay 0, as for a window without a frame.
    std::string extents = Run("xprop -id " + window + " _NET_FRAME_EXTENTS");
    size_t eq = extents.find('=');
    if (eq != std::string::npos)
    {
        std::string values = extents.substr(eq + 1);
        for (char& ch : values)
            if (ch == ',')
                ch = ' ';
        std::istringstream(values) >> f.left >> f.right >> f.top >> f.bottom;
    }
    // A failed lookup leaves -1 in width and height, so it ends up not ok here.
    f.ok = f.width > 0 && f.height > 0;
    return f;
}

// f is an output, rewritten in each round: after a timeout it holds the last frame looked up, or
// an empty one with ok false, and not a settled window.
std::string CXSession::SettledWindowOf(pid_t pid, long width, long height, SFrame& f,
                                       std::chrono::milliseconds timeout) const
{
    // Whole inside the screen and centred on it, within the frame's own size (the window manager may
    // hold it elsewhere for a moment while it grows).
    auto settled = [&] {
        // The manager may centre the window with or without its frame, which moves the client area
        // by part of the frame's size. Extents of 1, 1, 20 and 5 allow 29 pixels off centre.
        long slack = 2 + f.left + f.right + f.top + f.bottom;
        return f.ok && f.x - f.left >= 0 && f.y - f.top >= 0 && f.x + f.width + f.right <= m_nWidth &&
               f.y + f.height + f.bottom <= m_nHeight && f.width == width && f.height == height &&
               std::labs((f.x + f.width / 2) - m_nWidth / 2) <= slack &&
               std::labs((f.y + f.height / 2) - m_nHeight / 2) <= slack;
    };
    std::string id;
    bool ok = WaitFor(
        [&] {
            // The search can list several windows; the first is taken.
            id = Run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " | head -1");
            f = id.empty() ? SFrame{} : FrameOf(id);
            return settled();
        },
        timeout);
    return ok ? id : "";
}

std::string CXSession::ActiveWindow() const
{
    return Run("xdotool getactivewindow");
}

void CXSession::SizeWindow(const std::string& window, long width, long height) const
{
    Run("xdotool windowsize --sync " + window + " " + std::to_string(width) + " " + std::to_string(height));
}

bool CXSession::Activate(const std::string& window) const
{
    return WaitFor(
        [&] {
            // Success is only ever reported from this reading: after a request the round returns
            // false, and the next one checks whether it worked. The ids compare as text because
            // both come from xdotool in the same form.
            if (ActiveWindow() == window)
                return true;
            Run("xdotool windowactivate --sync " + window);
            return false;
        },
        30s);
}

// Aims at the middle of the picture pixel, so rounding does not land on its neighbour. With a
// picture 400 wide in a window 800 wide, x = 10 gives 21 * 800 / 800 = 21, within the screen
// pixels 20 and 21 that show it; at equal sizes the result is x itself.
long CXSession::ScreenX(const SFrame& f, long x, long pictureW)
{
    return f.x + (2 * x + 1) * f.width / (2 * pictureW);
}

long CXSession::ScreenY(const SFrame& f, long y, long pictureH)
{
    return f.y + (2 * y + 1) * f.height / (2 * pictureH);
}

bool CXSession::Shows(const SFrame& f, const SPlace& place, long pictureW, long pictureH) const
{
    std::string text = Run("import -window root -crop 1x1+" + std::to_string(ScreenX(f, place.x, pictureW)) +
                           "+" + std::to_string(ScreenY(f, place.y, pictureH)) + " -depth 8 txt:-");
    size_t hash = text.rfind('#'); // the pixel's line comes last
    // Needs six hex digits after the '#'; a failed import prints none and counts as not shown.
    if (hash == std::string::npos || text.size() < hash + 7)
        return false;
    unsigned long rgb = std::strtoul(text.substr(hash + 1, 6).c_str(), nullptr, 16);
    long shown[3] = {(long)(rgb >> 16) & 0xFF, (long)(rgb >> 8) & 0xFF, (long)rgb & 0xFF};
    // The picture's pixel has red in its low byte, while the tool's text has it first: 0x0000FF
    // here matches #FF0000 there.
    long want[3] = {(long)(place.pixel & 0xFF), (long)(place.pixel >> 8) & 0xFF,
                    (long)(place.pixel >> 16) & 0xFF};
    // A 5-bit 31 may be widened to 248 or to 255, a difference of 7, which the margin of 8 covers.
    for (int i = 0; i < 3; ++i)
        if (std::labs(shown[i] - want[i]) > 8)
            return false;
    return true;
}

void CXSession::Click(const SFrame& f, const SPlace& place, long pictureW, long pictureH) const
{
    Run("xdotool mousemove --sync " + std::to_string(ScreenX(f, place.x, pictureW)) + " " +
        std::to_string(ScreenY(f, place.y, pictureH)) + " click 1");
}

void CXSession::Drag(const SFrame& f, const SPlace& from, const SPlace& to, long pictureW,
                     long pictureH) const
{
    auto at = [&](const SPlace& p) {
        return std::to_string(ScreenX(f, p.x, pictureW)) + " " + std::to_string(ScreenY(f, p.y, pictureH));
    };
    // One xdotool call does the whole drag, and its pauses give the program time to handle the
    // press before the move and the move before the release.
    Run("xdotool mousemove --sync " + at(from) + " mousedown 1 sleep 0.3 mousemove --sync " + at(to) +
        " sleep 0.3 mouseup 1");
}

// Reads the pipe itself instead of using Run, because Output works on text: it would stop at zero
// bytes within a chunk and trim final bytes equal to 10 or 32, all of them ordinary colour values.
std::vector<unsigned char> CXSession::Grab(long x, long y, long width, long height) const
{
    std::vector<unsigned char> rgb;
    std::string command = ShellEnvironment() + "import -window root -crop " + std::to_string(width) + "x" +
                          std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                          " -depth 8 rgb:- 2>/dev/null";
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        unsigned char buffer[65536];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            rgb.insert(rgb.end(), buffer, buffer + got);
        ::pclose(pipe);
    }
    // All or nothing: import cuts a rectangle that reaches past the screen, and a short result
    // could not be split into rows of the width asked for.
    if (rgb.size() != (size_t)(width * height * 3))
        rgb.clear();
    return rgb;
}

std::string CXSession::Digest(const SFrame& f, const RECT& rect, long pictureW, long pictureH) const
{
    // Both edges go through the same mapping, so the right and bottom ones fall outside the crop:
    // at twice the size, left 10 and right 20 become 21 and 41, 20 pixels wide. Digests compare
    // only between frames of the same size, as scaling changes the pixels.
    long x = ScreenX(f, rect.left, pictureW), y = ScreenY(f, rect.top, pictureH);
    long width = ScreenX(f, rect.right, pictureW) - x, height = ScreenY(f, rect.bottom, pictureH) - y;
    return Run("import -window root -crop " + std::to_string(width) + "x" + std::to_string(height) + "+" +
               std::to_string(x) + "+" + std::to_string(y) + " -depth 8 rgb:- | md5sum");
}

bool CXSession::PassIntro(const SFrame& f, const SBuildPlaces& places) const
{
    // The intro takes a tap only once it is up: tap a corner clear of the main menu's buttons until the
    // menu shows.
    const SPlace& menu = places.buttons.at("mainmenu_newgame_btn");
    // For a picture of 640 x 480 this is 26, 465. The colour is 0 because Click uses the position
    // alone.
    const SPlace corner{places.width / 24, places.height * 31 / 32, 0};
    // Each tap gets 5 s to bring up the menu, so the whole takes about half a minute before it
    // gives up. The menu counts as up when the pixel of its new game button shows.
    for (int tries = 0; tries < 6; ++tries)
    {
        Click(f, corner, places.width, places.height);
        if (WaitFor([&] { return Shows(f, menu, places.width, places.height); }, 5s))
            return true;
    }
    return false;
}
