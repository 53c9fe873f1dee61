// The built default content for benchmarks: the build folder of the running benchmark, the start of a
// program on it, and the layouts the gui archive's descriptor lists, read into the layout store as the
// game's start-up reads them.
#pragma once

#include "core/resources/CResourceManager.h"
#include "core/settings/CIniSection.h"
#include "core/settings/SettingsStores.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// build/tests/bench/NAME -> build
inline std::string BenchBuildDir()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().parent_path().string();
}

// Headless (null display and speaker unless set), in the build folder, where the game's archives are
// found wherever the program was started: the start of a benchmark program on the built content.
inline void EnterBenchBuild()
{
    ::setenv("FIZZLO_VIDEO", "null", 0);
    ::setenv("FIZZLO_AUDIO", "null", 0);
    std::error_code error;
    std::filesystem::current_path(BenchBuildDir(), error);
}

// Registers the build's gui archive of the program with the manager and loads its layouts; false when
// the archive or its descriptor is missing.
inline bool LoadBenchContent(CResourceManager& resources, const std::string& program)
{
    std::string path = BenchBuildDir() + "/content/" + program + "/" + program + "_gui.arc";
    std::u16string arc(path.begin(), path.end());
    if (resources.AddArchive(arc.c_str()) < 0)
        return false;
    g_pResourceManager = &resources;
    void* image = nullptr;
    DWORD size = 0;
    if (!resources.GetResource(1, &image, &size))
        return false;
    CIniStore descriptor;
    if (descriptor.LoadFromMemory(image, (int32_t)size, u"descriptor") < 0)
        return false;
    const CIniSection* main = descriptor.FindSection("main");
    if (!main)
        return false;
    for (int32_t i = 1; i <= main->GetInt("count", 0); ++i)
    {
        void* entry = nullptr;
        DWORD entrySize = 0;
        if (resources.GetResource(main->GetDword(std::to_string(i).c_str(), 0), &entry, &entrySize))
            g_GuiSettings.LoadFromMemory(entry, (int32_t)entrySize, u"layout");
    }
    return true;
}
