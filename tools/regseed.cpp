// regseed REGISTRY KEY ARCHIVE...: lists the resource archives of a build in its registry: ResCount
// and the values "1".."n" with the archives' absolute paths under HKEY_LOCAL_MACHINE KEY. Every other
// value of the registry is left as it is.
#include "core/settings/CRegistryKey.h"
#include "platform/system/SysText.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: regseed REGISTRY KEY ARCHIVE...\n");
        return 2;
    }
    ::setenv("FIZZLO_REGISTRY", argv[1], 1);
    std::u16string keyPath = SysUtf8ToUtf16(argv[2]);
    CRegistryKey key(HKEY_LOCAL_MACHINE, keyPath.c_str(), true);
    DWORD count = 0;
    for (int i = 3; i < argc; ++i)
    {
        std::error_code ec;
        std::filesystem::path path = std::filesystem::absolute(argv[i], ec);
        if (ec)
        {
            std::fprintf(stderr, "regseed: bad path %s\n", argv[i]);
            return 1;
        }
        ++count;
        std::u16string name = SysUtf8ToUtf16(std::to_string(count).c_str());
        std::u16string value = SysUtf8ToUtf16(path.lexically_normal().string().c_str());
        if (!key.WriteString(name.c_str(), value.c_str()))
        {
            std::fprintf(stderr, "regseed: cannot write %s\n", argv[1]);
            return 1;
        }
    }
    if (!key.WriteDword(u"ResCount", count))
    {
        std::fprintf(stderr, "regseed: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
