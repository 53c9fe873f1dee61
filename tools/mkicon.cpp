// mkicon BUILD SIZE OUT.png: the icon of the build (vga or qvga) for the desktop's menus, SIZE x SIZE
// pixels (16 to 1024), as a PNG file.
// mkicon --source BUILD SIZE OUT.cpp: the same picture as the program's window icon, a C++ source that
// defines g_ProgramIcon (programs/ProgramIcon.h).
#include "tools/lib/ArtIcon.h"
#include "tools/lib/ToolFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
std::string IconSource(const CArtImage& icon)
{
    std::string text = "// The program's window icon, the picture of its menu entry (drawn by mkicon).\n"
                       "#include \"programs/ProgramIcon.h\"\n\n"
                       "const int g_nProgramIconSize = " +
                       std::to_string(icon.Width()) +
                       ";\n"
                       "const DWORD g_ProgramIcon[] = {\n";
    char word[16];
    for (int y = 0; y < icon.Height(); ++y)
    {
        for (int x = 0; x < icon.Width(); ++x)
        {
            ArtColor c = icon.At(x, y);
            std::snprintf(word, sizeof word, "%s0x%02X%02X%02X%02X,", x % 8 == 0 ? "   " : "", c.a, c.r, c.g,
                          c.b);
            text += word;
            text += x % 8 == 7 ? "\n" : "";
        }
    }
    text += "};\n";
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    bool source = argc > 1 && std::string(argv[1]) == "--source";
    if (argc != (source ? 5 : 4))
    {
        std::fprintf(stderr, "usage: mkicon [--source] vga|qvga SIZE OUT\n");
        return 2;
    }
    argv += source ? 1 : 0;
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
    std::vector<unsigned char> bytes;
    std::string error;
    bool ok = ArtIcon(build, (int)size, &icon, &error);
    if (ok && source)
    {
        std::string text = IconSource(icon);
        bytes.assign(text.begin(), text.end());
    }
    else if (ok)
    {
        ok = icon.EncodePng(&bytes, &error);
    }
    if (!ok || !ToolWriteFile(argv[3], bytes, &error))
    {
        std::fprintf(stderr, "mkicon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
