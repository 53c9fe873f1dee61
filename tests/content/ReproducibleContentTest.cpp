// The content build gives the same bytes every time: the steps it recorded, run again in a fresh
// folder, make every file equal to the build's own, both archives included.
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// One recorded line cut at its tabs: the first field is the action, the rest its arguments, so
// "copy", a tab and "a.ini" give action "copy" and args {"a.ini"}.
struct SStep
{
    std::string action; // "dir", "copy" or "run"
    // For "dir" and "copy" the first argument is a path relative to the content folder; for "run"
    // the whole list is the command line.
    std::vector<std::string> args;
};

// Empty parts are kept, and there is at least one part even for an empty text, so callers may read
// element 0 unchecked: "a  b" cut at spaces gives "a", "" and "b".
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (char c : text)
    {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::vector<SStep> ReadSteps(const fs::path& path)
{
    std::vector<BYTE> bytes = ReadTestFile(path);
    std::vector<SStep> steps;
    for (const std::string& line : Split(std::string(bytes.begin(), bytes.end()), '\n'))
    {
        // The newline that ends the file leaves an empty last line; testing for it first also
        // keeps line[0] meaningful.
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields = Split(line, '\t');
        steps.push_back({fields[0], std::vector<std::string>(fields.begin() + 1, fields.end())});
    }
    return steps;
}

// Makes one shell word of any text. Inside single quotes only a quote is special, so it closes the
// word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Where two files part, for the failure message.
std::string Difference(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    // When one file is the start of the other, this stops at the shorter length; "abc" against
    // "abd" stops at byte 2.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           ", first difference at byte " + std::to_string(at);
}
} // namespace

// The parameter is the name of a build's folder below content in FZ_BINARY_DIR.
class ReproducibleContent : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ReproducibleContent, MadeAgainFromItsStepsGivesTheSameBytes)
{
    const char* bin = std::getenv("FZ_BINARY_DIR");
    ASSERT_NE(nullptr, bin);
    const fs::path build = fs::path(bin) / "content" / GetParam();
    std::vector<SStep> steps = ReadSteps(build / "content-steps.txt");
    ASSERT_FALSE(steps.empty());
    // Every file of the gui archive is made by a recorded step in the build's content folder: a file
    // named by an absolute path was made some other way and would not be made again here.
    std::vector<BYTE> manifest = ReadTestFile(build / "gui.manifest");
    for (const std::string& line : Split(std::string(manifest.begin(), manifest.end()), '\n'))
    {
        std::vector<std::string> fields = Split(line, ' ');
        // The fourth field is the path to judge; lines starting with ';' and lines with fewer than
        // four fields are passed over.
        if (fields.size() >= 4 && fields[0][0] != ';')
        {
            EXPECT_TRUE(fs::path(fields[3]).is_relative())
                << line
                << ": made outside the recorded steps; make it with fz_layout, fz_settings or fz_art "
                   "(content/CMakeLists.txt)";
        }
    }

    // The error log has a folder of its own: in the remade one, the comparison below would look
    // for it in the build too.
    CTestDir again, logs;
    for (const SStep& step : steps)
    {
        ASSERT_FALSE(step.args.empty()) << step.action;
        // The steps run in recorded order, since a later one may need folders or files an earlier
        // one made. A copy takes its source from the build and puts it at the same relative path.
        if (step.action == "dir")
            fs::create_directories(again.Path(step.args[0]));
        else if (step.action == "copy")
            fs::copy_file(build / step.args[0], again.Path(step.args[0]));
        else if (step.action == "run")
        {
            // The command starts inside the fresh folder, so relative paths among its arguments
            // lead there and not into the build. The && keeps it from running elsewhere if the cd
            // fails.
            std::string command = "cd " + Quoted(again.Path().string()) + " &&";
            for (const std::string& arg : step.args)
                command += " " + Quoted(arg);
            std::string log = logs.Path("stderr").string();
            // The status is that of wait, not an exit code, so it is unpacked below; a shell that
            // did not exit normally counts as -1 and fails the test.
            int status = std::system((command + " >/dev/null 2>" + Quoted(log)).c_str());
            std::vector<BYTE> err = ReadTestFile(log);
            ASSERT_EQ(0, WIFEXITED(status) ? WEXITSTATUS(status) : -1) << command << "\n"
                                                                       << std::string(err.begin(), err.end());
        }
        else
            FAIL() << "unknown step " << step.action;
    }

    int archives = 0;
    // The walk covers the remade folder: each file in it must exist in the build with equal bytes,
    // while files that the build's folder alone holds are not compared.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(again.Path()))
    {
        if (!entry.is_regular_file())
            continue;
        fs::path name = fs::relative(entry.path(), again.Path());
        ASSERT_TRUE(fs::is_regular_file(build / name)) << name;
        std::vector<BYTE> made = ReadTestFile(entry.path()), built = ReadTestFile(build / name);
        EXPECT_TRUE(made == built) << name << ": " << Difference(made, built);
        archives += name.extension() == ".arc";
    }
    EXPECT_EQ(2, archives); // the gui and the sound archive
}

INSTANTIATE_TEST_SUITE_P(Builds, ReproducibleContent, ::testing::Values("fizzlo", "fizzlo_qvga"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The parameter becomes part of the test's name, where GoogleTest
                             // accepts letters, digits and underscores.
                             return std::string(info.param);
                         });
