/*
 * Runs a helper program through RunProgram and checks the exit code, the arguments it received and
 * the results for programs that cannot start. The helper is steered by environment variables,
 * which name its output file and exit code.
 */
#include "core/app/AppConfig.h"
#include "platform/system/SysText.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{
// Path of the helper program; FZ_TEST_CHILD must be set before the test runs.
std::u16string Child()
{
    return SysUtf8ToUtf16(std::getenv("FZ_TEST_CHILD"));
}
} // namespace

TEST(RunProgram, WaitsForTheExitCodeAndPassesTheArgumentsWhole)
{
    CTestDir temp;
    std::string out = temp.Path("child.txt").string();
    ::setenv("FZ_CHILD_OUT", out.c_str(), 1);
    ::setenv("FZ_CHILD_EXIT", "42", 1);
    // The fifth argument makes the call wait, so the output file can be read right afterwards.
    EXPECT_EQ(RunProgram(Child().c_str(), u"/NoCloseFS and more", false, false, true, false, 0), 42);
    std::ifstream in(out);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "/NoCloseFS and more");
    // The marker follows directly, so the argument text with its spaces was not split over several
    // lines.
    EXPECT_EQ(second, "--fds--");
    std::filesystem::remove(out);

    // Without waiting the result is 0 at once.
    EXPECT_EQ(RunProgram(Child().c_str(), nullptr, false, false, false, false, 0), 0);
    ::unsetenv("FZ_CHILD_EXIT");
    ::unsetenv("FZ_CHILD_OUT");

    // A program that cannot start.
    EXPECT_EQ(RunProgram(u"/nonexistent/program", u"/NoCloseFS", false, false, true, false, 0), -1);
    EXPECT_EQ(RunProgram(u"", u"", false, false, true, false, 0), -1);
    // With the application name left out, the command line names the program.
    EXPECT_EQ(RunProgram(u"/nonexistent/program", Child().c_str(), false, true, true, false, 0), 0);
}
