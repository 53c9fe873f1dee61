// Start-up and idle cost of the real game programs, headless (null display, null speaker):
//   ColdStartToFirstFrame: from starting the program to its first presented frame (the frame is
//   written as a PNG by the headless display; the time is taken when the file appears), on the
//   registry the build seeds and on one grown to 1 MB by many values in the game's key;
//   IdleSecondCpu: the processor time one idle second at 30 frames per second costs, in milliseconds
//   of CPU per second: the process's own CPU clock (all its threads, to the nanosecond) read while it
//   runs, over several seconds after its start has settled, so that the start's cost is left out.
#include "tests/bench/BenchRegistryFile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string BuildDir()
{
    // build/tests/bench/bench_startup
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().parent_path().string();
}

struct SGame
{
    std::string program, folder, registry;
};

SGame Prepare(const std::string& build, uintmax_t registryBytes = 0)
{
    SGame game;
    std::string dir = BuildDir();
    game.program = dir + "/programs/" + build;
    game.folder =
        (std::filesystem::temp_directory_path() / ("fz_bench_" + build + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(game.folder);
    game.registry = game.folder + "/registry.txt";
    std::string key =
        build == "fizzlo" ? "SOFTWARE\\Velkoworks\\Fizzlo VGA SA" : "SOFTWARE\\Velkoworks\\Fizzlo SA";
    std::string content = dir + "/content/" + build + "/" + build;
    // The archive list is seeded by the build's tool, started without a shell.
    std::string tool = dir + "/tools/regseed", gui = content + "_gui.arc", sound = content + "_sound.arc";
    pid_t pid = ::fork();
    if (pid == 0)
    {
        ::execl(tool.c_str(), tool.c_str(), game.registry.c_str(), key.c_str(), gui.c_str(), sound.c_str(),
                (char*)nullptr);
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        game.program.clear();
    if (registryBytes)
        PadRegistryFile(game.registry, key, registryBytes);
    std::ofstream(game.folder + "/input.txt") << "1 dump\n";
    return game;
}

// The keeper each run starts outlives the game for a moment and may still write the registry file in
// the folder: retry until the folder is gone instead of failing on a file that appeared meanwhile.
void RemoveFolder(const std::string& folder)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        if (!ec)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

pid_t Start(const SGame& game, int frames, bool dump)
{
    pid_t pid = ::fork();
    if (pid == 0)
    {
        ::setenv("FIZZLO_VIDEO", "null", 1);
        ::setenv("FIZZLO_AUDIO", "null", 1);
        ::setenv("FIZZLO_REGISTRY", game.registry.c_str(), 1);
        ::setenv("FIZZLO_PROGRAM_DIR", game.folder.c_str(), 1);
        ::setenv("FIZZLO_NULL_FRAMES", std::to_string(frames).c_str(), 1);
        if (dump)
        {
            ::setenv("FIZZLO_NULL_INPUT", (game.folder + "/input.txt").c_str(), 1);
            ::setenv("FIZZLO_NULL_DUMP", game.folder.c_str(), 1);
        }
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::execl(game.program.c_str(), game.program.c_str(), (char*)nullptr);
        ::_exit(127);
    }
    return pid;
}

void ColdStartToFirstFrame(benchmark::State& state, const char* build, uintmax_t registryBytes = 0)
{
    SGame game = Prepare(build, registryBytes);
    if (game.program.empty())
    {
        state.SkipWithError("content missing");
        return;
    }
    std::string png = game.folder + "/frame-00001.png";
    for (auto _ : state)
    {
        std::filesystem::remove(png);
        auto start = std::chrono::steady_clock::now();
        pid_t pid = Start(game, 2, true);
        while (!std::filesystem::exists(png))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        auto seen = std::chrono::steady_clock::now();
        int status = 0;
        ::waitpid(pid, &status, 0);
        state.SetIterationTime(std::chrono::duration<double>(seen - start).count());
    }
    RemoveFolder(game.folder);
}

// The processor time a running process has used, all its threads; negative when it cannot be read.
double CpuSecondsOf(pid_t pid)
{
    clockid_t clock;
    struct timespec now = {};
    if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &now) != 0)
        return -1;
    return now.tv_sec + now.tv_nsec / 1e9;
}

constexpr double kSettleSeconds = 2; // the start, and the first screen settling
constexpr double kMeasuredSeconds = 4;

// Starts the game with frames to spare, reads its CPU clock after it has settled and again some
// seconds later, then lets it end: milliseconds of CPU per second of wall time, or negative.
double IdleCpuMsPerSecond(const SGame& game)
{
    using Clock = std::chrono::steady_clock;
    int frames = static_cast<int>(30 * (kSettleSeconds + kMeasuredSeconds + 2));
    auto start = Clock::now();
    pid_t pid = Start(game, frames, false);
    std::this_thread::sleep_until(start + std::chrono::duration<double>(kSettleSeconds));
    double before = CpuSecondsOf(pid);
    auto from = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kMeasuredSeconds));
    double after = CpuSecondsOf(pid);
    std::chrono::duration<double> wall = Clock::now() - from;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (before < 0 || after < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return (after - before) / wall.count() * 1000.0;
}

void IdleSecondCpu(benchmark::State& state, const char* build)
{
    SGame game = Prepare(build);
    if (game.program.empty())
    {
        state.SkipWithError("content missing");
        return;
    }
    for (auto _ : state)
    {
        double ms = IdleCpuMsPerSecond(game);
        if (ms < 0)
        {
            state.SkipWithError("the game ended early or its clock could not be read");
            break;
        }
        // Reported as the time of an iteration: milliseconds of CPU per idle second.
        state.SetIterationTime(ms / 1000.0);
    }
    RemoveFolder(game.folder);
}
} // namespace

BENCHMARK_CAPTURE(ColdStartToFirstFrame, vga, "fizzlo")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(ColdStartToFirstFrame, vga_registry_1mb, "fizzlo", 1u << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(ColdStartToFirstFrame, qvga, "fizzlo_qvga")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(IdleSecondCpu, vga, "fizzlo")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(IdleSecondCpu, qvga, "fizzlo_qvga")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
