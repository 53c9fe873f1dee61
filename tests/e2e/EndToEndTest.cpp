// The real programs, run headless (null display, null speaker) on a registry and folders of their own.
#include "core/app/CApplication.h"
#include "core/settings/CRegistryKey.h"
#include "platform/system/SysRegistry.h"
#include "platform/system/SysState.h"
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TestFiles.h"
#include "tests/support/CHangWatchdog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
std::string Binary(const char* relative)
{
    return std::string(std::getenv("FZ_BINARY_DIR")) + "/" + relative;
}

struct SRun
{
    int status = -1; // exit code, or 128 + signal
    std::string err;
};

class CGameRun
{
public:
    // A folder with a registry that lists the build's archives (or the given ones).
    CGameRun(const char* name, const char* build, std::vector<std::string> archives = {})
    {
        m_strFolder = (m_Dir.Path() / name).string();
        std::filesystem::create_directories(m_strFolder);
        m_strBuild = build;
        if (archives.empty())
            archives = {Binary(("content/" + m_strBuild + "/" + m_strBuild + "_gui.arc").c_str()),
                        Binary(("content/" + m_strBuild + "/" + m_strBuild + "_sound.arc").c_str())};
        std::vector<std::string> args = {Binary("tools/regseed"), Registry(),
                                         m_strBuild == "fizzlo" ? "SOFTWARE\\Velkoworks\\Fizzlo VGA SA"
                                                                : "SOFTWARE\\Velkoworks\\Fizzlo SA"};
        args.insert(args.end(), archives.begin(), archives.end());
        EXPECT_EQ(Run(args, {}).status, 0);
        ::setenv("FIZZLO_REGISTRY", Registry().c_str(), 1);
    }
    ~CGameRun()
    {
        ::unsetenv("FIZZLO_REGISTRY");
        // The folder goes only once the keepers the runs started have ended, so that none writes into it
        // while it is removed.
        EXPECT_TRUE(WaitForKeepers({Registry()}))
            << "the keepers of the runs in " << m_strFolder << " did not end";
    }

    std::string Registry() const { return m_strFolder + "/registry.txt"; }
    const std::string& Folder() const { return m_strFolder; }

    // Starts the game with extra environment; returns its pid (stderr goes to a file). The drawing
    // loop and the game thread run in lock-step unless the environment says otherwise, so that a run
    // does the same on a loaded machine.
    pid_t Start(const std::vector<std::string>& env, const std::vector<std::string>& args = {})
    {
        return StartProgram(Binary(("programs/" + m_strBuild).c_str()), env, args);
    }
    // The same with a copy of the program alone in a folder of its own: it finds no keeper beside it,
    // so nothing but the game itself touches the screen's state.
    pid_t StartAlone(const std::vector<std::string>& env, const std::vector<std::string>& args = {})
    {
        std::string alone = m_strFolder + "/alone";
        std::filesystem::create_directories(alone);
        std::string program = alone + "/" + m_strBuild;
        if (!std::filesystem::exists(program))
            std::filesystem::copy_file(Binary(("programs/" + m_strBuild).c_str()), program);
        return StartProgram(program, env, args);
    }
    pid_t StartProgram(const std::string& program, const std::vector<std::string>& env,
                       const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        // The machine's own free memory is not what these runs check: a busy machine must not stop them.
        std::vector<std::string> full = {"FIZZLO_VIDEO=null",
                                         "FIZZLO_AUDIO=null",
                                         "FIZZLO_NULL_LOCKSTEP=1",
                                         "FIZZLO_FAKE_FREE_MEMORY=100000000",
                                         "FIZZLO_REGISTRY=" + Registry(),
                                         "FIZZLO_PROGRAM_DIR=" + m_strFolder};
        full.insert(full.end(), env.begin(), env.end());
        return Spawn(argv, full, m_strFolder + "/stderr.txt");
    }
    // The limit only guards against a hung run; a loaded machine with sanitizers needs room.
    SRun Wait(pid_t pid, int seconds = 180)
    {
        SRun run;
        run.status = WaitFor(pid, seconds);
        std::ifstream in(m_strFolder + "/stderr.txt");
        run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return run;
    }
    SRun Game(const std::vector<std::string>& env, const std::vector<std::string>& args = {})
    {
        return Wait(Start(env, args));
    }

    DWORD Counter()
    {
        CRegistryKey key(HKEY_LOCAL_MACHINE, FS_SERVICE_KEY, false);
        return key.ReadDword(FS_GAME_ACTIVE_VALUE, REG_NO_DEFAULT);
    }

    static pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& errFile)
    {
        pid_t pid = ::fork();
        if (pid == 0)
        {
            for (const std::string& e : env)
                ::putenv(const_cast<char*>(e.c_str()));
            int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
                ::dup2(fd, 2);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        return pid;
    }
    static int WaitFor(pid_t pid, int seconds)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > end)
            {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    SRun Run(const std::vector<std::string>& argv, const std::vector<std::string>& env)
    {
        return Wait(Spawn(argv, env, m_strFolder + "/stderr.txt"));
    }

private:
    CTestDir m_Dir;
    std::string m_strFolder;
    std::string m_strBuild;
};

// Width and height of a PNG file (from its header), or 0, 0.
std::pair<unsigned, unsigned> PngSize(const std::string& path)
{
    unsigned char header[24] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return {0, 0};
    auto word = [&](int at) {
        return (unsigned)header[at] << 24 | (unsigned)header[at + 1] << 16 | (unsigned)header[at + 2] << 8 |
               (unsigned)header[at + 3];
    };
    return {word(16), word(20)};
}

// Waits until the condition holds (polling), at most the time given.
template <class F>
bool Eventually(F condition, int milliseconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
} // namespace

TEST(EndToEnd, BothBuildsRunHeadlessAndCloseCleanly)
{
    const struct
    {
        const char* build;
        unsigned width, height; // the back buffer the build's display settings ask for
    } builds[] = {{"fizzlo", 480, 640}, {"fizzlo_qvga", 240, 320}};
    for (const auto& [build, width, height] : builds)
    {
        CGameRun game("run", build);
        std::string input = game.Folder() + "/input.txt";
        std::ofstream(input) << "3 down 100 100\n4 up 100 100\n5 key Left\n6 dump\n";
        SRun run = game.Game(
            {"FIZZLO_NULL_FRAMES=20", "FIZZLO_NULL_INPUT=" + input, "FIZZLO_NULL_DUMP=" + game.Folder()});
        EXPECT_EQ(run.status, 0) << build << ": " << run.err;
        EXPECT_EQ(game.Counter(), 0u) << build; // the screen was given back
        EXPECT_TRUE(SysIsTaskbarShown()) << build;
        EXPECT_TRUE(std::filesystem::exists(game.Folder() + "/frame-00006.png")) << build;
        EXPECT_TRUE(std::filesystem::exists(game.Folder() + "/frame-00020.png")) << build;
        EXPECT_EQ(PngSize(game.Folder() + "/frame-00006.png"), std::make_pair(width, height)) << build;
    }
}

TEST(EndToEnd, NoCloseFSLeavesTheCounter)
{
    // Without a keeper the screen stays as the game left it.
    {
        CGameRun game("noclose", "fizzlo");
        SRun run = game.Wait(game.StartAlone({"FIZZLO_NULL_FRAMES=5"}, {"/NoCloseFS"}));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(game.Counter(), 1u);
        EXPECT_FALSE(SysIsTaskbarShown());
    }
    // With its keeper the counter the game left is cleared and the taskbar shown once the window is gone.
    CGameRun game("nocloseKeeper", "fizzlo");
    SRun run = game.Game({"FIZZLO_NULL_FRAMES=5"}, {"/NoCloseFS"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Eventually([&] { return game.Counter() == 0u; }, 60000));
    EXPECT_TRUE(Eventually([] { return SysIsTaskbarShown(); }, 60000));
}

TEST(EndToEnd, DamagedOrMissingArchiveEndsWithTheMessage)
{
    for (int damaged = 0; damaged < 2; ++damaged)
    {
        CTestDir temp;
        std::string arc = temp.Path("gui.arc").string();
        if (damaged)
        {
            std::filesystem::copy_file(Binary("content/fizzlo/fizzlo_gui.arc"), arc,
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::resize_file(arc, 60);
        }
        CGameRun game("damaged", "fizzlo", {arc});
        SRun run = game.Game({"FIZZLO_NULL_FRAMES=5"});
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find("Not all resource files found.\nReinslall program."), std::string::npos)
            << run.err;
    }
}

TEST(EndToEnd, LowMemoryAndSecondCopy)
{
    // Each build's own threshold: one byte less is refused.
    const struct
    {
        const char* build;
        const char* below;
        const char* text;
    } lows[] = {{"fizzlo", "FIZZLO_FAKE_FREE_MEMORY=7999999", "at least 7.629395 MB"},
                {"fizzlo_qvga", "FIZZLO_FAKE_FREE_MEMORY=3999999", "at least 3.814697 MB"}};
    for (const auto& c : lows)
    {
        CGameRun build("low", c.build);
        SRun low = build.Game({c.below});
        EXPECT_EQ(low.status, 0x23) << c.build; // 0xA23123 as far as an exit status reaches
        EXPECT_NE(low.err.find(std::string("To run the game you need ") + c.text), std::string::npos)
            << c.build << ": " << low.err;
    }

    CGameRun game("copies", "fizzlo");

    // The first copy runs until it is told to end, at the clock's pace.
    pid_t first = game.Start({"FIZZLO_NULL_FRAMES=100000", "FIZZLO_NULL_LOCKSTEP=0"});
    ASSERT_TRUE(Eventually([&] { return game.Counter() == 1u; }, 60000));
    pid_t second =
        CGameRun::Spawn({Binary("programs/fizzlo")},
                        {"FIZZLO_VIDEO=null", "FIZZLO_AUDIO=null", "FIZZLO_FAKE_FREE_MEMORY=100000000",
                         "FIZZLO_REGISTRY=" + game.Registry()},
                        game.Folder() + "/second.txt");
    EXPECT_EQ(CGameRun::WaitFor(second, 180), 0);
    EXPECT_EQ(game.Counter(), 1u); // the second copy touched nothing

    // A termination signal is a close request: the ordinary end.
    ::kill(first, SIGTERM);
    SRun run = game.Wait(first);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(game.Counter(), 0u);
}

TEST(EndToEnd, KeeperGivesTheScreenBackAfterTheGameIsKilled)
{
    CGameRun game("killed", "fizzlo");
    pid_t pid = game.Start({"FIZZLO_NULL_FRAMES=100000", "FIZZLO_NULL_LOCKSTEP=0"});
    ASSERT_TRUE(Eventually([&] { return game.Counter() == 1u; }, 60000));
    EXPECT_FALSE(SysIsTaskbarShown());
    ::kill(pid, SIGKILL);
    EXPECT_EQ(game.Wait(pid).status, 128 + SIGKILL);
    // The keeper, looking once a second, sees the window gone: it clears the counter first and shows
    // the taskbar right after.
    EXPECT_TRUE(Eventually([&] { return game.Counter() == 0u; }, 60000));
    EXPECT_TRUE(Eventually([] { return SysIsTaskbarShown(); }, 60000));
}

TEST(EndToEnd, InstanceLockThatCannotBeMadeEndsTheStart)
{
    CGameRun game("nolock", "fizzlo");
    std::string folder = game.Folder() + "/missing";
    SRun run = game.Game({"FIZZLO_REGISTRY=" + folder + "/registry.txt", "FIZZLO_NULL_FRAMES=2"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(
        run.err.find("cannot create the lock file " + folder +
                     "/fizzlo-VelkoRunOnce_V1.0_VelkoFizzlo_for_Lumbrae.lock: No such file or directory"),
        std::string::npos)
        << run.err;
}

// Every listed archive that the start cannot use as it is gets a line of its own. A damaged sound
// archive leaves the game without sounds; a gui archive that cannot be opened ends the start.
TEST(EndToEnd, DamagedArchivesAreNamedAtTheStart)
{
    CTestDir temp;
    const std::string gui = Binary("content/fizzlo/fizzlo_gui.arc");
    const std::vector<BYTE> sound = ReadTestFile(Binary("content/fizzlo/fizzlo_sound.arc"));
    ASSERT_GT(sound.size(), 100u + 92u * 3);
    auto damaged = [&](const char* name, size_t keep, size_t at, BYTE value) {
        std::vector<BYTE> bytes(sound.begin(), sound.begin() + (ptrdiff_t)std::min(keep, sound.size()));
        if (at < bytes.size())
            bytes[at] = value;
        WriteTestFile(temp.Path(name), bytes);
        return temp.Path(name).string();
    };
    CHangWatchdog watchdog("starting with a pipe listed as an archive", 300);
    std::string pipe = temp.Path("pipe.arc").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const size_t whole = sound.size(), none = SIZE_MAX;
    const struct
    {
        std::vector<std::string> archives;
        bool unlistSecond; // the registry value "2" removed
        int status;
        std::string message;
    } cases[] = {
        {{gui, damaged("empty.arc", 0, none, 0)}, false, 0, "empty.arc: cannot be opened"},
        {{gui, damaged("cut.arc", 100 + 92, none, 0)}, false, 0, "cut.arc: cannot be opened"},
        {{gui, pipe}, false, 0, "pipe.arc: cannot be opened"},
        // The id of the second entry below the first one's.
        {{gui, damaged("order.arc", whole, 100 + 92 + 1, 0)}, false, 0, "order.arc: its index is damaged"},
        {{gui, damaged("listed.arc", whole, none, 0)}, true, 0, "ResCount is 2 but the registry names 1"},
        {{pipe, Binary("content/fizzlo/fizzlo_sound.arc")}, false, 1, "pipe.arc: cannot be opened"},
    };
    // The runs go side by side, each on a registry and a lock of its own.
    std::vector<std::unique_ptr<CGameRun>> games;
    std::vector<pid_t> pids;
    for (const auto& c : cases)
    {
        games.push_back(std::make_unique<CGameRun>(("archives" + std::to_string(games.size())).c_str(),
                                                   "fizzlo", c.archives));
        if (c.unlistSecond)
        {
            std::string text;
            std::ifstream in(games.back()->Registry());
            for (std::string line; std::getline(in, line);)
            {
                if (line.rfind("sz \"2\" ", 0) != 0)
                    text += line + "\n";
            }
            in.close();
            WriteTestFile(games.back()->Registry(), text);
        }
        pids.push_back(games.back()->Start({"FIZZLO_NULL_FRAMES=2"}));
    }
    for (size_t i = 0; i < games.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.message);
        SRun run = games[i]->Wait(pids[i]);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(c.message), run.err.rfind(c.message)) << run.err;
        EXPECT_EQ(run.err.find("Not all resource files found.") != std::string::npos, c.status == 1)
            << run.err;
    }
}

TEST(EndToEnd, BadHeadlessVariablesEndTheStartWithTheirName)
{
    CGameRun game("variables", "fizzlo");
    const struct
    {
        std::string variable;
        const char* message;
    } cases[] = {
        {"FIZZLO_NULL_FRAMES=abc", "FIZZLO_NULL_FRAMES: \"abc\" is not a number of frames"},
        {"FIZZLO_NULL_FRAMES=-1", "FIZZLO_NULL_FRAMES: \"-1\" is not a number of frames"},
        {"FIZZLO_NULL_INPUT=" + game.Folder(), "FIZZLO_NULL_INPUT: cannot read"},
    };
    for (const auto& c : cases)
    {
        SRun run = game.Game({c.variable});
        EXPECT_EQ(run.status, 1) << c.variable;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }

    // Every bad line of an input file is told, whatever bytes it holds, and the run goes on.
    std::string input = game.Folder() + "/input.txt";
    WriteTestFile(input, std::string("1 key Left\n2 du\0mp\n3 jump\n", 26));
    SRun run = game.Game({"FIZZLO_NULL_FRAMES=3", "FIZZLO_NULL_INPUT=" + input});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(input + ": line 2: cannot read \"2 du\\x00mp\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(input + ": line 3: cannot read \"3 jump\""), std::string::npos) << run.err;
}

TEST(EndToEnd, GameWithoutItsKeeperSaysSoAndRunsOn)
{
    CGameRun game("nokeeper", "fizzlo");
    SRun run = game.Wait(game.StartAlone({"FIZZLO_NULL_FRAMES=2"}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("cannot start the keeper " + game.Folder() +
                           "/alone/fsguard (No such file or directory): the taskbar will not be given back"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}
