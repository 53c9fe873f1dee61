// Copies of the programs in a folder of their own, laid out as a player has them: in a build folder
// (their registry beside them) or installed in a prefix (bin/ and share/fizzlo/, where a test writes the
// installed registry; the player's files then go to the data folder of the home). Run as a player runs
// them: none of the game's variables, and the home and data folder a test gives.
#pragma once

#include "tests/support/TestFiles.h"

#include <filesystem>
#include <string>
#include <vector>

class CProgramLayout
{
public:
    // Copies the programs (names in the build's programs folder) into Bin().
    explicit CProgramLayout(const std::vector<std::string>& programs);

    const std::filesystem::path& Root() const { return m_dir.Path(); }
    std::filesystem::path Bin() const { return Root() / "prefix/bin"; }
    // The installed data folder of the prefix (made).
    std::filesystem::path Share() const { return Root() / "prefix/share/fizzlo"; }

    // Runs a program of Bin() with these arguments and the environment of this process less the
    // game's variables, HOME and XDG_DATA_HOME, plus env ("NAME=VALUE"); its exit status (128 + the
    // signal that ended it, -1 when it did not start) once it has ended, and what it wrote to stderr.
    int Run(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env, std::string* err = nullptr) const;

private:
    CTestDir m_dir;
};
