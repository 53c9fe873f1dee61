// mksound [--filter TEXT] [--wav DIR] ARCHIVE
// Synthesises the game's sound effects and music and packs them, with the "sound" settings image and
// the archive's descriptor, into a sound archive. --wav also writes every sound as DIR/ID_NAME.wav.
#include "platform/system/SysText.h"
#include "tools/lib/CArchiveWriter.h"
#include "tools/lib/CSoundContent.h"
#include "tools/lib/ToolFiles.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: mksound [--filter TEXT] [--wav DIR] ARCHIVE\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    // Kept as text and handed on unparsed; this value applies when --filter is absent.
    std::string filter = "1.0";
    std::string wavDir;
    std::string archive;
    for (int i = 1; i < argc; ++i)
    {
        // An option without a value after it fails this test and the next, then reaches the '-'
        // test and ends in the usage message. So does a second archive name.
        if (std::strcmp(argv[i], "--filter") == 0 && i + 1 < argc)
            filter = argv[++i];
        else if (std::strcmp(argv[i], "--wav") == 0 && i + 1 < argc)
            wavDir = argv[++i];
        else if (argv[i][0] == '-' || !archive.empty())
            return Usage();
        else
            archive = argv[i];
    }
    if (archive.empty())
        return Usage();

    // Made once and used for both outputs, so the WAV files and the archive come from the same
    // sounds.
    std::vector<SSoundAsset> assets = CSoundContent::MakeAll();
    if (!wavDir.empty())
    {
        // The WAV files come before the archive, so a failure here ends the run with no archive
        // written, though earlier WAV files stay. The folder must exist, as nothing here creates
        // it.
        for (const SSoundAsset& asset : assets)
        {
            std::string path = wavDir + "/" + std::to_string(asset.dwId) + "_" + asset.strName + ".wav";
            std::string error;
            if (!ToolWriteFile(path, CSoundContent::ToWav(asset), &error))
            {
                std::fprintf(stderr, "mksound: %s\n", error.c_str());
                return 1;
            }
        }
    }

    CArchiveWriter writer;
    writer.SetTitle(u"Fizzlo sounds");
    // The writer only collects the content here; the archive file is written by WriteFile below.
    if (FAILED(CSoundContent::AddToArchive(writer, assets, filter.c_str())))
    {
        std::fprintf(stderr, "mksound: cannot pack the sounds\n");
        return 1;
    }
    std::u16string path = SysUtf8ToUtf16(archive.c_str());
    std::string error;
    if (FAILED(writer.WriteFile(path.c_str(), &error)))
    {
        std::fprintf(stderr, "mksound: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
