// Expands puzzle levels written compactly (tools/lib/CPuzzleText.h) into a settings file of the layout
// settings.
//
//   mkpuzzle IN.txt OUT.ino      writes the settings file
//   mkpuzzle --text IN.txt       prints the expanded settings text instead
//
// Exit status 0 on success, 1 with a one-line message on stderr for an unreadable or bad text or an
// output that cannot be written, 2 for bad usage.
#include "core/settings/CIniStore.h"
#include "tools/lib/CIniText.h"
#include "tools/lib/CPuzzleText.h"
#include "tools/lib/ToolFiles.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool textOnly = !args.empty() && args[0] == "--text";
    if (textOnly)
        args.erase(args.begin());
    if (args.size() != (textOnly ? 1u : 2u))
    {
        std::cerr << "usage: mkpuzzle IN.txt OUT.ino | mkpuzzle --text IN.txt\n";
        return 2;
    }
    std::string source, error, settings;
    if (!ToolReadFile(args[0], &source, &error))
    {
        std::cerr << "mkpuzzle: " << error << "\n";
        return 1;
    }
    if (!CPuzzleText::Expand(source, &settings, &error))
    {
        std::cerr << "mkpuzzle: " << args[0] << ": " << error << "\n";
        return 1;
    }
    if (textOnly)
    {
        std::cout << settings;
        return ToolFlushStdout("mkpuzzle") ? 0 : 1;
    }
    CIniStore store;
    int32_t file = -1;
    std::vector<BYTE> image;
    if (!CIniText::Compile(settings, &store, &file, &error) || !CIniText::Image(store, file, &image))
    {
        std::cerr << "mkpuzzle: " << (error.empty() ? "out of memory" : error) << "\n";
        return 1;
    }
    bool written = ToolWriteFile(args.back(), image, &error);
    if (!written)
    {
        std::cerr << "mkpuzzle: " << error << "\n";
        return 1;
    }
    return 0;
}
