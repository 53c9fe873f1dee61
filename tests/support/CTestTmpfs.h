// A small memory file system mounted on a folder for the life of the object, to run the real code on a
// disk that fills up. Mounting needs the right to mount (root); a test skips when Mounted() is false.
#pragma once

#include <filesystem>
#include <string>

class CTestTmpfs
{
public:
    // Mounts a file system of the given size (in KiB) on the folder, which is made when missing.
    CTestTmpfs(const std::filesystem::path& folder, int kib);
    ~CTestTmpfs();
    CTestTmpfs(const CTestTmpfs&) = delete;
    CTestTmpfs& operator=(const CTestTmpfs&) = delete;

    bool Mounted() const { return m_bMounted; }
    // Why mounting failed.
    const std::string& Error() const { return m_strError; }
    const std::filesystem::path& Path() const { return m_Path; }
    // Fills the file system with one file until a write fails: true when it is full.
    bool Fill() const;

private:
    std::filesystem::path m_Path;
    bool m_bMounted = false;
    std::string m_strError;
};
