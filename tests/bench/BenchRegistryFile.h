// Grows a registry file the way a key that gathers many values grows it: string values appended under
// the key until the file holds the given number of bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

inline void PadRegistryFile(const std::string& path, const std::string& key, uintmax_t bytes)
{
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        size = 0;
    std::ofstream out(path, std::ios::app);
    std::string section = "\n[HKEY_LOCAL_MACHINE\\" + key + "]\n";
    out << section;
    size += section.size();
    for (int i = 0; size < bytes; ++i)
    {
        std::string line = "sz \"Pad" + std::to_string(i) + "\" \"" + std::string(24, 'x') + "\"\n";
        out << line;
        size += line.size();
    }
}
