// The program folder of a fuzz target's process: a temporary folder that g_strProgramDir names, where
// the target writes its input as one of the game's state files; removed at the end, however the
// process ends.
#pragma once

#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

class CFuzzProgramDir
{
public:
    explicit CFuzzProgramDir(const char* target)
        : m_Path(std::filesystem::temp_directory_path() /
                 ("fz_fuzz_" + std::string(target) + "_" + std::to_string(::getpid())))
    {
        RemoveAtTheEnd(m_Path);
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
    // libFuzzer ends a run that times out or crashes at once (_Exit), past every destructor and atexit
    // handler, and a run may be killed. So a process of its own waits for the end of a pipe that only
    // this process holds open, then removes the folder. It keeps the output open until it is done, so
    // that whoever reads the output to its end finds the folder gone.
    static void RemoveAtTheEnd(const std::filesystem::path& path)
    {
        static std::filesystem::path s_Watched;
        if (s_Watched == path)
            return;
        s_Watched = path;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        pid_t pid = ::fork();
        if (pid == 0)
        {
            ::close(fds[1]);
            ::setsid(); // out of the process group, which a Ctrl-C or a group kill ends
            char byte;
            while (::read(fds[0], &byte, 1) < 0 && errno == EINTR)
            {
            }
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
            ::_exit(0);
        }
        ::close(fds[0]);
        if (pid < 0)
            ::close(fds[1]);
        // Otherwise the write end stays open until this process ends.
    }

    std::filesystem::path m_Path;
};
