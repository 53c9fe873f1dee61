// What failing saves cost the player: a walk through the screens of the VGA build in lock-step, each
// step a command as the screen sends it and the frames until the next screen rests: the intro, the main
// menu, the new-game menu, a game, its menu, back to the main menu (the game saved), and the end of the
// run (the tables saved). Every screen change saves the menu state of the screen that goes.
//   WalkIntoAGameAndOut/normal_folder: the program folder on the disk of the temporary folders.
//   WalkIntoAGameAndOut/full_disk: the program folder on a small memory file system that is full, so that
//   every save fails (mounting needs the right to; skipped without it).
// Counter saves_failed: the lines on stderr that told of a file that could not be saved.
#include "game/CGameWnd.h"
#include "screens/ScreenIds.h"
#include "tests/bench/BenchMain.h"
#include "tests/screens/ScreenFlow.h"
#include "tests/support/CTestTmpfs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
// stderr goes to a file while one lives; Lines() counts those that start with a text.
class CStderrFile
{
public:
    explicit CStderrFile(const std::filesystem::path& path) : m_Path(path)
    {
        std::fflush(stderr);
        m_nSaved = ::dup(2);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0)
        {
            ::dup2(fd, 2);
            ::close(fd);
        }
    }
    ~CStderrFile()
    {
        std::fflush(stderr);
        if (m_nSaved >= 0)
        {
            ::dup2(m_nSaved, 2);
            ::close(m_nSaved);
        }
    }
    CStderrFile(const CStderrFile&) = delete;
    CStderrFile& operator=(const CStderrFile&) = delete;

    int Lines(const std::string& start) const
    {
        std::fflush(stderr);
        int count = 0;
        if (FILE* file = std::fopen(m_Path.c_str(), "r"))
        {
            char line[4096];
            while (std::fgets(line, sizeof line, file))
                count += std::string(line).starts_with(start) ? 1 : 0;
            std::fclose(file);
        }
        return count;
    }

private:
    std::filesystem::path m_Path;
    int m_nSaved = -1;
};

// The walk on a new flow whose program folder is folder: false when a step did not reach its screen.
bool Walk(const std::filesystem::path& folder)
{
    auto flow = std::make_unique<CScreenFlow>(
        kVgaBuild, [&](CScreenFlow&) { g_strProgramDir = (folder.u16string() + u"/").c_str(); });
    const struct
    {
        DWORD command;
        int32_t state;
    } steps[] = {
        {CMD_INTRO_DONE, ST_MAIN_MENU},        {CMD_MAINMENU_NEWGAME, ST_NEW_GAME_MENU},
        {CMD_NEWGAME_START, ST_PLAYING},       {CMD_GAME_MENU, ST_GAME_MENU},
        {CMD_TEMPMENU_MAINMENU, ST_MAIN_MENU},
    };
    flow->Frames(3);
    for (const auto& step : steps)
    {
        flow->Send(step.command);
        if (!flow->Settle() || flow->State() != step.state)
            return false;
        flow->Frames(3);
    }
    flow.reset();
    return true;
}

void WalkIntoAGameAndOut(benchmark::State& state, bool full)
{
    CTestDir dir;
    std::unique_ptr<CTestTmpfs> disk;
    std::filesystem::path folder = dir.Path("state");
    std::filesystem::create_directories(folder);
    if (full)
    {
        disk = std::make_unique<CTestTmpfs>(dir.Path("disk"), 64);
        if (!disk->Mounted())
            return state.SkipWithError(disk->Error().c_str());
        if (!disk->Fill())
            return state.SkipWithError("the disk did not fill up");
        folder = disk->Path();
    }
    int failed = 0;
    for (auto _ : state)
    {
        // Each walk starts from the same folder: no saved game, tables or menu states of the one before.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            if (entry.path().filename() != "filler")
                std::filesystem::remove_all(entry.path());
        }
        auto start = std::chrono::steady_clock::now();
        bool walked;
        {
            CStderrFile err(dir.Path("stderr.txt"));
            walked = Walk(folder);
            failed = err.Lines("could not save ");
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!walked)
            return state.SkipWithError("the walk did not reach its screens");
    }
    state.counters["saves_failed"] = failed;
}
} // namespace

BENCHMARK_CAPTURE(WalkIntoAGameAndOut, normal_folder, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(WalkIntoAGameAndOut, full_disk, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv)
{
    return RunBenchmarksInTheBuild(argc, argv);
}
