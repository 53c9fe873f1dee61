// The intro of the real fizzlo and fizzlo_qvga, headless in lock-step: a key leads on from it at once,
// just as a tap does.
#include "tests/e2e/ProgramRun.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Plays each build three times, with Return at 5, a tap at 5 or no input, and compares the PNG
// bytes dumped at 14. The run without input is the control: key and tap would also match if
// neither had left the intro.
TEST(IntroEndToEnd, AKeyLeadsOnAtOnceAsATapDoes)
{
    for (const SBuildRun& build : {SBuildRun{"fizzlo", 480, 640}, SBuildRun{"fizzlo_qvga", 240, 320}})
    {
        SCOPED_TRACE(build.program);
        // The middle of the window, "240 320" for 480x640.
        const std::string middle = std::to_string(build.width / 2) + " " + std::to_string(build.height / 2);
        const struct
        {
            const char* name;
            std::vector<std::string> script;
        } runs[] = {
            {"key", {"5 key Return", "14 dump"}},
            {"tap", {"5 down " + middle, "5 up " + middle, "14 dump"}},
            {"nothing", {"14 dump"}},
        };
        CTestDir dir;
        std::vector<std::vector<BYTE>> frames;
        for (const auto& r : runs)
        {
            SCOPED_TRACE(r.name);
            CProgramRun run(build.program, dir.Path() / r.name);
            EXPECT_EQ(0, run.Play(r.script, 20));
            frames.push_back(ReadTestFile(run.File("frame-00014.png")));
            // Two empty reads would compare equal below, so a missing picture ends the test here.
            ASSERT_FALSE(frames.back().empty());
        }
        // The indices follow the order of runs: key, tap, nothing.
        EXPECT_TRUE(frames[0] == frames[1]) << "the key leads on in the same frame as a tap";
        EXPECT_FALSE(frames[0] == frames[2]) << "frame 14 after the key is still the intro";
    }
}
