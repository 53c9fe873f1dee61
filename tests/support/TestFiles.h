// Files for tests: a temporary folder of the running test's own, and whole-file reads and writes.
#pragma once

#include "platform/Types.h"

#include <filesystem>
#include <string>
#include <vector>

// A fresh folder named after the running test and the process, one of its own for every object,
// removed again at the end.
class CTestDir
{
public:
    CTestDir();
    ~CTestDir();
    CTestDir(const CTestDir&) = delete;
    CTestDir& operator=(const CTestDir&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path Path(const std::string& name) const { return m_Path / name; }
    // The path of a file in the folder as UTF-16, as the game's file functions take it.
    std::u16string WidePath(const std::string& name) const;

private:
    std::filesystem::path m_Path;
};

void WriteTestFile(const std::filesystem::path& path, const std::vector<BYTE>& bytes);
void WriteTestFile(const std::filesystem::path& path, const std::string& text);
std::vector<BYTE> ReadTestFile(const std::filesystem::path& path);
std::string ReadTestText(const std::filesystem::path& path);
// The names of the entries of a folder, sorted.
std::vector<std::string> TestFolderNames(const std::filesystem::path& folder);

// size bytes that differ with the seed: runs of repeats mixed with noise, so that they pack a little.
std::vector<BYTE> TestBytes(DWORD seed, size_t size);
