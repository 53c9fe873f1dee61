// Surroundings of the high-score tests: a temporary program folder, layout settings from text, the
// build's default list length, and file operations that fail on request.
#pragma once

#include "core/app/BuildConfig.h"
#include "core/settings/SettingsStores.h"
#include "platform/system/SysFile.h"
#include "platform/system/SysTime.h"
#include "tests/support/CTestSettings.h"
#include "tests/support/TestFiles.h"
#include "tools/lib/CIniText.h"

#include <gtest/gtest.h>

#include <string>

// The salt that the test layout gives the score file.
inline const char kTestSalt[] = "TestSalt-0123456789-abcdef";
inline const std::string kTestLayout =
    std::string("[main_wnd]\nmaxhighscores=5\nscore_salt=") + kTestSalt + "\n";

class HighScoreTest : public ::testing::Test
{
protected:
    CTestDir m_Dir;
    CTestSettings m_Layout;
    BuildConfig m_Build = {};

    void SetUp() override
    {
        g_strProgramDir = Folder().c_str();
        SetLayout(kTestLayout);
        SetBuildEntries(5);
    }
    void TearDown() override
    {
        g_strProgramDir.Empty();
        g_pBuild = nullptr;
    }

    // The program folder with its trailing '/'.
    std::u16string Folder() const { return m_Dir.WidePath(""); }
    std::filesystem::path ScoreFilePath() const { return m_Dir.Path("HighScores.sco"); }
    std::string ReadScoreFile() const
    {
        std::vector<BYTE> bytes = ReadTestFile(ScoreFilePath());
        return std::string(bytes.begin(), bytes.end());
    }

    // The layout settings become the text's alone.
    void SetLayout(const std::string& text)
    {
        m_Layout.Store().Clear();
        m_Layout.Add(text);
    }
    void SetBuildEntries(int32_t entries)
    {
        m_Build.nHighScoreEntries = entries;
        g_pBuild = &m_Build;
    }
};

// Which file operations fail while a CFileFaults lives.
struct SFileFaults
{
    bool create = false; // creating a file for writing
    bool write = false;  // writes stop half way
    bool rename = false;
};

class CFileFaults
{
public:
    explicit CFileFaults(const SFileFaults& faults)
    {
        Current() = faults;
        m_Ops = SysDefaultFileOps();
        m_Ops.pfnOpen = [](const char* path, int mode) {
            return mode == SYSFILE_CREATE && Current().create ? SYSFILE_INVALID
                                                              : SysDefaultFileOps().pfnOpen(path, mode);
        };
        m_Ops.pfnWrite = [](SYSFILE file, const void* buffer, size_t count) -> int64_t {
            if (!Current().write)
                return SysDefaultFileOps().pfnWrite(file, buffer, count);
            return SysDefaultFileOps().pfnWrite(file, buffer, count / 2);
        };
        m_Ops.pfnRename = [](const char* from, const char* to) {
            return !Current().rename && SysDefaultFileOps().pfnRename(from, to);
        };
        SysSetFileOps(&m_Ops);
        SysSetSleepHook([](DWORD) {});
    }
    ~CFileFaults()
    {
        SysSetFileOps(nullptr);
        SysSetSleepHook(nullptr);
    }
    CFileFaults(const CFileFaults&) = delete;
    CFileFaults& operator=(const CFileFaults&) = delete;

private:
    SSysFileOps m_Ops;
    static SFileFaults& Current()
    {
        static SFileFaults faults;
        return faults;
    }
};
