/*
 * Gives each test a folder that lives as long as its object, and reads, writes and lists files
 * whole. The text functions go through the byte ones, so nothing is translated on the way. The
 * generated bytes depend only on seed and size, so a test can make them again to compare.
 */
#include "tests/support/TestFiles.h"

#include "platform/system/SysText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <unistd.h>

CTestDir::CTestDir()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "notest";
    // Names of parameterized tests contain slashes, which would make nested folders: "A/B_C/0"
    // becomes "A_B_C_0".
    for (char& c : name)
    {
        if (c == '/')
            c = '_';
    }
    // Several folders of one test (and of one process) stay apart.
    static std::atomic<unsigned> s_nCount{0};
    m_Path = std::filesystem::temp_directory_path() /
             ("fz_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(s_nCount++));
    // A process id can come round again, so a folder left by an earlier run is cleared first.
    std::filesystem::remove_all(m_Path);
    std::filesystem::create_directories(m_Path);
}

CTestDir::~CTestDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
}

std::u16string CTestDir::WidePath(const std::string& name) const
{
    return SysUtf8ToUtf16(Path(name).c_str());
}

void WriteTestFile(const std::filesystem::path& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    ASSERT_TRUE(out.good()) << path;
}

void WriteTestFile(const std::filesystem::path& path, const std::string& text)
{
    WriteTestFile(path, std::vector<BYTE>(text.begin(), text.end()));
}

std::vector<BYTE> ReadTestFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty, without failing the test.
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReadTestText(const std::filesystem::path& path)
{
    std::vector<BYTE> bytes = ReadTestFile(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> TestFolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The iterator's order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<BYTE> TestBytes(DWORD seed, size_t size)
{
    std::vector<BYTE> bytes(size);
    DWORD state = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // Top four bits of 0 to 5, 6 cases in 16, give a noise byte; otherwise the value repeats
        // over seven places, so seed 3 gives 5 for i from 14 to 20.
        bytes[i] = (state >> 28) < 6 ? (BYTE)(state >> 20) : (BYTE)(i / 7 + seed);
    }
    return bytes;
}
