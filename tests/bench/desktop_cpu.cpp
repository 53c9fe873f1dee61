// desktop_cpu [--programs DIR] [--seconds N] [--samples N] [--build PROGRAM]: the processor share of each
// build of the game resting in a real window (Xvfb with openbox, 1366 x 768), on the main menu and on a
// game screen. Each figure is the median of several samples (user and system time of all the game's
// threads over the wall time of the sample), with the lowest and the highest. DIR is the programs folder
// of the build to measure (default: this one's): its programs run on that build's own archives, seeded
// by its own tool, so that two trees can be compared on one machine; SDL_RENDER_DRIVER and the other SDL
// variables reach the game.
#include "tests/bench/BenchContent.h"
#include "tests/e2e/XSession.h"
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

struct SOptions
{
    std::string programs;
    double seconds = 4;
    int samples = 5;
    std::string build;
};

// The game's share of one processor while it rests, per sample.
std::vector<double> Shares(CChild& game, const SOptions& options)
{
    std::vector<double> shares;
    for (int i = 0; i < options.samples; ++i)
    {
        double before = game.CpuSeconds();
        auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
        double after = game.CpuSeconds();
        std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        if (before < 0 || after < 0)
            break;
        shares.push_back(100.0 * (after - before) / wall.count());
    }
    return shares;
}

void Report(const char* program, const char* screen, std::vector<double> shares, const SOptions& options)
{
    if (shares.empty())
    {
        std::printf("%s %s: the game ended\n", program, screen);
        return;
    }
    std::sort(shares.begin(), shares.end());
    std::printf("%-12s %-10s %5.1f %% of a core (median of %zu samples of %.0f s; %.1f to %.1f)\n", program,
                screen, shares[shares.size() / 2], shares.size(), options.seconds, shares.front(),
                shares.back());
    std::fflush(stdout);
}

// Starts the build, rests on its main menu and then on a game screen; false when it could not get there.
bool Measure(const CXSession& session, const SBuildRun& build, const SOptions& options)
{
    const SBuildPlaces places = ReadPlaces(build.program, build.width, build.height);
    const long scale = std::min(session.Width() / build.width, session.Height() / build.height) > 1 ? 2 : 1;
    CTestDir dir;
    CProgramRun run(build.program, dir.Path() / build.program);
    std::unique_ptr<CChild> game = session.StartGame(build.program, run, options.programs);
    SFrame f;
    std::string window = session.SettledWindowOf(game->Pid(), build.width * scale, build.height * scale, f);
    if (window.empty() || !session.Activate(window) || !session.PassIntro(f, places))
    {
        std::printf("%s: no main menu\n", build.program);
        return false;
    }
    // The menu's boards swing in before they rest.
    std::this_thread::sleep_for(3s);
    Report(build.program, "main menu", Shares(*game, options), options);
    for (const char* button : {"mainmenu_newgame_btn", "newgame_startgame_btn", "mainwnd_menu_btn"})
    {
        const SPlace& place = places.buttons.at(button);
        if (!WaitFor([&] { return session.Shows(f, place, build.width, build.height); }, 30s))
        {
            std::printf("%s: no %s\n", build.program, button);
            return false;
        }
        if (std::string(button) != "mainwnd_menu_btn")
            session.Click(f, place, build.width, build.height);
    }
    std::this_thread::sleep_for(3s);
    Report(build.program, "game", Shares(*game, options), options);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    bool usable = argc % 2 == 1;
    for (int i = 1; usable && i + 1 < argc; i += 2)
    {
        std::string name = argv[i], value = argv[i + 1];
        if (name == "--programs")
            options.programs = value;
        else if (name == "--seconds")
            options.seconds = std::max(0.5, std::atof(value.c_str()));
        else if (name == "--samples")
            options.samples = std::max(1, std::atoi(value.c_str()));
        else if (name == "--build")
            options.build = value;
        else
            usable = false;
    }
    if (!usable)
    {
        std::fprintf(stderr,
                     "usage: desktop_cpu [--programs DIR] [--seconds N] [--samples N] [--build PROGRAM]\n");
        return 2;
    }
    // Everything a run uses comes from the measured build: its programs, the archives its registry lists
    // and the places of the buttons, read from those archives in this process.
    if (!options.programs.empty())
    {
        std::error_code error;
        std::filesystem::path tree = std::filesystem::canonical(options.programs, error).parent_path();
        for (const char* needed :
             {"tools/regseed", "content/fizzlo/fizzlo_gui.arc", "content/fizzlo/fizzlo_sound.arc",
              "content/fizzlo_qvga/fizzlo_qvga_gui.arc", "content/fizzlo_qvga/fizzlo_qvga_sound.arc"})
            if (error || !std::filesystem::exists(tree / needed))
            {
                std::fprintf(stderr, "desktop_cpu: %s is not the programs folder of a build: no %s\n",
                             options.programs.c_str(), (tree / needed).c_str());
                return 2;
            }
        options.programs = (tree / "programs").string();
        ::setenv("FZ_BINARY_DIR", tree.c_str(), 1);
    }
    ::setenv("FZ_BINARY_DIR", BenchBuildDir().c_str(), 0);
    ::setenv("FIZZLO_VIDEO", "null", 0);
    ::setenv("FIZZLO_AUDIO", "null", 0);
    CXSession session;
    if (!session.Start(1366, 768))
    {
        std::fprintf(stderr, "desktop_cpu: %s\n", session.Error().c_str());
        return 1;
    }
    int status = 0;
    for (const SBuildRun& build : {SBuildRun{"fizzlo", 480, 640}, SBuildRun{"fizzlo_qvga", 240, 320}})
        if ((options.build.empty() || options.build == build.program) && !Measure(session, build, options))
            status = 1;
    return status;
}
