// The real programs under a limit of their address space (bash -c "ulimit -v N; exec PROGRAM"), headless
// and in lock-step, playing a scripted game: whatever the limit, a run plays to its end (0), ends for
// lack of memory (35), or cannot start at all (1, or 127 when the system cannot even load the program),
// never ends by a signal, and says why on stderr whenever it does not end with 0. A saved game continued
// under such limits is never put aside, and the next ordinary start offers it.
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "tests/alloc/PutAside.h"
#include "tests/support/CDefaultContent.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// The address sanitizer reserves more address space than any limit of interest leaves.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

struct SBuild
{
    const char* program;
    const char* gameKey;
    // The free memory the runs see: the start's threshold, which is enough to start and leaves the
    // pictures to be decoded as the screens need them, as on a device short of memory.
    const char* freeMemory;
};
const SBuild kBuilds[] = {{"fizzlo", "SOFTWARE\\Velkoworks\\Fizzlo VGA SA", "8000000"},
                          {"fizzlo_qvga", "SOFTWARE\\Velkoworks\\Fizzlo SA", "4000000"}};

// The frame of the close request: the game is still in progress then, and the ordinary end saves it.
constexpr int LAST_FRAME = 520;
// Far longer than a run takes.
constexpr int RUN_PATIENCE_MS = 120 * 1000;

struct SRunEnd
{
    long limitKb = 0;
    bool signalled = false;
    int code = 0; // the exit status, or the signal
    bool saved = false;
    std::string stderrText;
};

void PrintTo(const SBuild& build, std::ostream* os)
{
    *os << build.program;
}

std::string BinaryPath(const std::string& relative)
{
    const char* binary = std::getenv("FZ_BINARY_DIR");
    return std::string(binary != nullptr ? binary : ".") + "/" + relative;
}

std::string Middle(const char* section, const char* key)
{
    RECT rc = {};
    const CIniSection* pSection = g_GuiSettings.FindSection(section);
    EXPECT_TRUE(pSection != nullptr && pSection->GetRect(key, &rc)) << section;
    return std::to_string((rc.left + rc.right) / 2) + " " + std::to_string((rc.top + rc.bottom) / 2);
}

// Into a classic game and a dozen shots straight on from the crossbow, read from the build's layouts.
std::string GameScript(const SBuild& build)
{
    CDefaultContent content(build.program);
    EXPECT_EQ(S_OK, content.Status());
    const CIniSection* wnd = g_GuiSettings.FindSection("main_wnd");
    const std::string crossbow = wnd ? std::to_string(wnd->GetInt("gunCenterX", 0)) + " " +
                                           std::to_string(wnd->GetInt("gunCenterY", 0))
                                     : "0 0";
    std::string script;
    auto tap = [&](int frame, const std::string& place) {
        script += std::to_string(frame) + " down " + place + "\n" + std::to_string(frame + 1) + " up " +
                  place + "\n";
    };
    tap(45, Middle("mainmenu_newgame_btn", "rect"));
    tap(95, Middle("newgame_diff_easy_btn", "rect"));
    tap(135, Middle("newgame_diff_easy_btn", "rect"));
    tap(180, Middle("newgame_startgame_btn", "rect"));
    for (int shot = 0, frame = 240; shot < 12; ++shot, frame += 18)
        tap(frame, crossbow);
    return script;
}

// The continue menu's first button, once the intro has given way to it, and the close request a while
// after: the saved game is continued and played on a little.
std::string ContinueScript(const SBuild& build)
{
    CDefaultContent content(build.program);
    EXPECT_EQ(S_OK, content.Status());
    const std::string button = Middle("continue_continue_btn", "rect");
    return "100 down " + button + "\n101 up " + button + "\n";
}
constexpr int CONTINUE_LAST_FRAME = 200;
// An ordinary start that rests on the menu that follows the intro until the close request: the
// continue menu, when it is offered, writes its state file as it goes.
constexpr int OFFER_LAST_FRAME = 150;
const char CONTINUE_MENU_STATE[] = "continue_menu.ino";

class CLimitedRuns
{
public:
    explicit CLimitedRuns(const SBuild& build) : m_Build(build), m_Script(GameScript(build))
    {
        // A copy alone in a folder starts no keeper.
        m_Program = m_Dir.Path(build.program);
        std::filesystem::copy_file(BinaryPath(std::string("programs/") + build.program), m_Program);
    }

    // One run of the script with the address space limited to limitKb kilobytes, in a folder of its own.
    SRunEnd Play(long limitKb)
    {
        const std::filesystem::path folder = NewFolder();
        SRunEnd end = Run(folder, m_Script, limitKb, LAST_FRAME);
        std::filesystem::remove_all(folder);
        return end;
    }

    // A folder of its own with a registry that lists the build's archives.
    std::filesystem::path NewFolder()
    {
        const std::filesystem::path folder = m_Dir.Path("run" + std::to_string(++m_nRuns));
        std::filesystem::create_directories(folder);
        const std::string content =
            BinaryPath(std::string("content/") + m_Build.program + "/" + m_Build.program);
        EXPECT_EQ(0, Spawn({BinaryPath("tools/regseed"), (folder / "registry.txt").string(), m_Build.gameKey,
                            content + "_gui.arc", content + "_sound.arc"},
                           {}, ""));
        return folder;
    }

    // One run in the folder (its registry and its files) of the input script up to the close request
    // after the last frame; with the address space limited to limitKb kilobytes unless that is 0.
    SRunEnd Run(const std::filesystem::path& folder, const std::string& script, long limitKb, int lastFrame)
    {
        WriteTestFile(folder / "input.txt", script);
        SRunEnd end;
        end.limitKb = limitKb;
        const std::string limit = limitKb > 0 ? "ulimit -v " + std::to_string(limitKb) + " && " : "";
        int status = Spawn({"/bin/bash", "-c", limit + "exec \"$0\"", m_Program.string()},
                           {"FIZZLO_VIDEO=null", "FIZZLO_AUDIO=null", "FIZZLO_NULL_LOCKSTEP=1",
                            "FIZZLO_SEED=1", "FIZZLO_NULL_FRAMES=" + std::to_string(lastFrame),
                            "FIZZLO_NULL_INPUT=" + (folder / "input.txt").string(),
                            std::string("FIZZLO_FAKE_FREE_MEMORY=") + m_Build.freeMemory,
                            "FIZZLO_REGISTRY=" + (folder / "registry.txt").string(),
                            "FIZZLO_PROGRAM_DIR=" + folder.string() + "/"},
                           (folder / "stderr.txt").string());
        end.signalled = WIFSIGNALED(status);
        end.code = end.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
        end.saved = std::filesystem::exists(folder / "gamestate.ino");
        end.stderrText = ReadTestText(folder / "stderr.txt");
        std::filesystem::remove(folder / "stderr.txt");
        std::filesystem::remove(folder / "input.txt");
        return end;
    }

private:
    // Runs argv with these variables alone (and PATH), its stderr into errFile unless that is empty; the
    // wait status.
    static int Spawn(const std::vector<std::string>& argv, std::vector<std::string> variables,
                     const std::string& errFile)
    {
        const char* path = std::getenv("PATH");
        variables.push_back(std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"));
        std::vector<char*> args, envp;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& v : variables)
            envp.push_back(const_cast<char*>(v.c_str()));
        envp.push_back(nullptr);
        pid_t pid = ::fork();
        if (pid == 0)
        {
            int fd = errFile.empty() ? -1 : ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
                ::dup2(fd, 2);
            ::execve(args[0], args.data(), envp.data());
            ::_exit(126);
        }
        // A run that does not end is killed (and so ends by a signal).
        int status = 0;
        for (int waited = 0; pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0; waited += 10)
        {
            if (waited >= RUN_PATIENCE_MS)
                ::kill(pid, SIGKILL);
            ::usleep(10 * 1000);
        }
        return pid > 0 ? status : -1;
    }

    const SBuild& m_Build;
    const std::string m_Script;
    CTestDir m_Dir;
    std::filesystem::path m_Program;
    int m_nRuns = 0;
};

// The lines of stderr that can say why a run ended: all but those of the things the game runs on
// without (the keeper, the watch of the archives' storage).
std::vector<std::string> ReasonLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && !line.starts_with("cannot start the keeper ") &&
            !line.starts_with("the storage of the game's archives is not watched"))
            lines.push_back(line);
    }
    return lines;
}

std::string Describe(const SRunEnd& end)
{
    return "limit " + std::to_string(end.limitKb) + " KB: " + (end.signalled ? "signal " : "status ") +
           std::to_string(end.code) + (end.saved ? ", game saved" : "") + "\n" + end.stderrText;
}

class OutOfMemoryProgram : public testing::TestWithParam<SBuild>
{
};
} // namespace

// The limits go down from one that plays the script to its end, in steps of 15% and, below the last
// limit that still did, of 2 MB, until the program cannot start: the runs in between end for lack of
// memory during the game, saving it, or in the menus before it.
TEST_P(OutOfMemoryProgram, EndsForLackOfMemoryAndNeverBySignal)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
    const SBuild& build = GetParam();
    CLimitedRuns runs(build);
    std::vector<SRunEnd> ends;
    auto play = [&](long limitKb) {
        ends.push_back(runs.Play(limitKb));
        const SRunEnd& end = ends.back();
        EXPECT_FALSE(end.signalled) << Describe(end);
        return end;
    };
    long limit = 192 * 1024;
    ASSERT_EQ(play(limit).code, 0) << "the script does not play to its end with " << limit << " KB";
    long lastWhole = limit;
    while (limit > 16 * 1024 && play(limit = limit * 85 / 100).code == 0)
        lastWhole = limit;
    for (long fine = lastWhole - 2048; fine > lastWhole - 7 * 2048; fine -= 2048)
        play(fine);
    // On down to a limit under which the program does not start.
    for (limit = lastWhole - 7 * 2048; limit > 16 * 1024; limit = limit * 85 / 100)
    {
        const SRunEnd end = play(limit);
        if (!end.signalled && (end.code == 1 || end.code == 127))
            break;
    }

    bool savedForLackOfMemory = false;
    for (size_t i = 0; i < ends.size(); ++i)
    {
        const SRunEnd& end = ends[i];
        const bool startFailed = !end.signalled && (end.code == 1 || end.code == 127);
        if (!(startFailed && i + 1 == ends.size()))
        {
            EXPECT_TRUE(!end.signalled && (end.code == 0 || end.code == 35)) << Describe(end);
        }
        // Every end but an ordinary one says why.
        if (end.signalled || end.code != 0)
        {
            EXPECT_FALSE(ReasonLines(end.stderrText).empty()) << Describe(end);
        }
        if (!end.signalled && end.code == 35)
        {
            // Memory ran out after the start's check, which the free memory passed: no figure says
            // otherwise.
            EXPECT_NE(end.stderrText.find("The game ran out of program memory and has to end."),
                      std::string::npos)
                << Describe(end);
            EXPECT_EQ(end.stderrText.find("To run the game you need"), std::string::npos) << Describe(end);
            savedForLackOfMemory = savedForLackOfMemory || end.saved;
        }
    }
    std::string all;
    for (const SRunEnd& end : ends)
        all += " " + std::to_string(end.limitKb) + ":" + (end.signalled ? "signal " : "") +
               std::to_string(end.code) + (end.saved ? "+saved" : "");
    EXPECT_TRUE(savedForLackOfMemory)
        << "no run ran out of memory during the game (limit in KB: status)" << all;
}

namespace
{
// Whether the file is a finished saved game, as the start reads it: scrambled, with "finalize".
bool FinishedSave(const std::filesystem::path& path)
{
    CIniStore store;
    store.SetScramble(TRUE);
    return store.Load(std::filesystem::path(path).u16string().c_str()) >= 0 &&
           store.FindSection("finalize") != nullptr;
}

} // namespace

// A good saved game continued under limits that go down by 2 MB from one under which the continued
// game no longer plays to its end, until the program cannot start: however a run ends, the saved game
// is never put aside, it is still a finished save, and the next ordinary start offers it (its continue
// menu shows).
TEST_P(OutOfMemoryProgram, ContinuedSavedGameIsNeverPutAside)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
    const SBuild& build = GetParam();
    CLimitedRuns runs(build);
    const std::string script = ContinueScript(build);
    const std::filesystem::path folder = runs.NewFolder();
    const std::filesystem::path saved = folder / "gamestate.ino", offered = folder / CONTINUE_MENU_STATE;
    ASSERT_EQ(runs.Run(folder, GameScript(build), 0, LAST_FRAME).code, 0);
    ASSERT_TRUE(FinishedSave(saved)) << "the game was not saved";
    const std::vector<BYTE> good = ReadTestFile(saved);

    // Each limit: the good saved game continued under it, then an ordinary start.
    auto continueUnder = [&](long limitKb) {
        WriteTestFile(saved, good);
        const SRunEnd end = runs.Run(folder, script, limitKb, CONTINUE_LAST_FRAME);
        EXPECT_FALSE(end.signalled) << Describe(end);
        if (end.code != 0)
        {
            EXPECT_FALSE(ReasonLines(end.stderrText).empty()) << Describe(end);
        }
        EXPECT_EQ(PutAside(folder), std::vector<std::string>()) << Describe(end);
        EXPECT_TRUE(FinishedSave(saved)) << Describe(end);
        std::filesystem::remove(offered);
        const SRunEnd next = runs.Run(folder, "", 0, OFFER_LAST_FRAME);
        EXPECT_EQ(next.code, 0) << Describe(next);
        EXPECT_TRUE(std::filesystem::exists(offered)) << "not offered after " << Describe(end);
        return end;
    };
    long limit = 192 * 1024, lastWhole = 0;
    for (; limit > 16 * 1024 && continueUnder(limit).code == 0; limit = limit * 85 / 100)
        lastWhole = limit;
    ASSERT_GT(lastWhole, 0) << "the continued game does not play to its end with " << 192 * 1024 << " KB";
    std::string all;
    bool ranOut = false;
    for (limit = lastWhole - 2048; limit > 16 * 1024; limit -= 2048)
    {
        const SRunEnd end = continueUnder(limit);
        all += " " + std::to_string(limit) + ":" + std::to_string(end.code);
        ranOut = ranOut || end.code == 35;
        if (!end.signalled && (end.code == 1 || end.code == 127))
            break;
    }
    EXPECT_TRUE(ranOut) << "no continued game ran out of memory (limit in KB: status)" << all;
}

INSTANTIATE_TEST_SUITE_P(Builds, OutOfMemoryProgram, testing::ValuesIn(kBuilds),
                         [](const testing::TestParamInfo<SBuild>& info) {
                             return std::string(info.param.program);
                         });
