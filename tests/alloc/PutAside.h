// The files of a folder that the game put aside: every name holding ".unreadable".
#pragma once

#include "tests/support/TestFiles.h"

#include <filesystem>
#include <string>
#include <vector>

inline std::vector<std::string> PutAside(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const std::string& name : TestFolderNames(folder))
    {
        if (name.find(".unreadable") != std::string::npos)
            names.push_back(name);
    }
    return names;
}
