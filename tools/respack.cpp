// respack MANIFEST OUT: packs the files a manifest lists into a resource archive.
#include "tools/lib/CArchiveManifest.h"
#include "tools/lib/CArchiveWriter.h"
#include "tools/lib/ToolFiles.h"

#include "platform/system/SysText.h"

#include <cstdio>
#include <filesystem>
#include <string>

// Reads the manifest text, parses it, adds what it lists to a writer and writes the archive last,
// so a bad manifest or input stops the run before WriteFile is called. Each step reports through
// the same error string; failures exit with 1, wrong usage with 2.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: respack MANIFEST OUT\n");
        return 2;
    }
    std::string text, error;
    if (!ToolReadFile(argv[1], &text, &error))
    {
        std::fprintf(stderr, "respack: %s\n", error.c_str());
        return 1;
    }

    CArchiveManifest manifest;
    CArchiveWriter writer;
    // "data/list.txt" gives "data", while a bare "list.txt" gives an empty base directory.
    std::string baseDir = std::filesystem::path(argv[1]).parent_path().string();
    // The short circuit matters: AddTo runs only on a manifest that parsed, and error holds the
    // message of whichever call failed.
    if (!manifest.Parse(text, error) || !manifest.AddTo(writer, baseDir, error))
    {
        std::fprintf(stderr, "respack: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (FAILED(writer.WriteFile(SysUtf8ToUtf16(argv[2]).c_str(), &error)))
    {
        std::fprintf(stderr, "respack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
