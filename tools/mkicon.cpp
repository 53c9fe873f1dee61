// mkicon BUILD SIZE OUT.png: the icon of the build (vga or qvga) for the desktop's menus, SIZE x SIZE
// pixels (16 to 1024), as a PNG file.
#include "tools/lib/ArtIcon.h"
#include "tools/lib/ToolFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: mkicon vga|qvga SIZE OUT.png\n");
        return 2;
    }
    std::string build = argv[1];
    if (build != "vga" && build != "qvga")
    {
        std::fprintf(stderr, "mkicon: the build is vga or qvga\n");
        return 2;
    }
    char* end = nullptr;
    long size = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || size < 16 || size > 1024)
    {
        std::fprintf(stderr, "mkicon: the size runs from 16 to 1024\n");
        return 2;
    }
    CArtImage icon;
    std::vector<unsigned char> png;
    std::string error;
    if (!ArtIcon(build, (int)size, &icon, &error) || !icon.EncodePng(&png, &error) ||
        !ToolWriteFile(argv[3], png, &error))
    {
        std::fprintf(stderr, "mkicon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
