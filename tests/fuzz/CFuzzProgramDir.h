// The program folder of a fuzz target's process: a temporary folder that g_strProgramDir names, where
// the target writes its input as one of the game's state files; removed at the end.
#pragma once

#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

class CFuzzProgramDir
{
public:
    explicit CFuzzProgramDir(const char* target)
        : m_Path(std::filesystem::temp_directory_path() /
                 ("fz_fuzz_" + std::string(target) + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_Path);
        g_strProgramDir = (m_Path.u16string() + u"/").c_str();
    }
    ~CFuzzProgramDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    CFuzzProgramDir(const CFuzzProgramDir&) = delete;
    CFuzzProgramDir& operator=(const CFuzzProgramDir&) = delete;

    std::filesystem::path File(const char* name) const { return m_Path / name; }

    // Writes the bytes as the file, replacing it; scrambled as the game scrambles its state files. What
    // the game put aside of an earlier input ("NAME.unreadable", ...) goes first, so that a long run
    // never runs out of names to put a file aside under.
    void Write(const char* name, const uint8_t* data, size_t size, bool scrambled) const
    {
        const std::string aside = std::string(name) + ".unreadable";
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(m_Path, ec))
        {
            if (entry.path().filename().string().rfind(aside, 0) == 0)
                std::filesystem::remove(entry.path(), ec);
        }
        std::vector<BYTE> image(data, data + size);
        if (scrambled)
        {
            CIniStore scrambler;
            scrambler.SetScramble(TRUE);
            scrambler.Scramble(image.data(), (int32_t)image.size());
        }
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), (std::streamsize)image.size());
    }

private:
    std::filesystem::path m_Path;
};
