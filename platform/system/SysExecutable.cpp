/*
 * Reads the program's path from the /proc/self/exe link and cuts it at the last slash for the
 * folder.
 */
#include "SysExecutable.h"

#include <unistd.h>
#include <vector>

std::string SysExecutablePath()
{
    std::vector<char> buf(512);
    for (;;)
    {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return std::string();
        // readlink cuts a long path without an error, so a full buffer means another try at twice
        // the size.
        if ((size_t)n < buf.size())
            return std::string(buf.data(), (size_t)n);
        buf.resize(buf.size() * 2);
    }
}

std::string SysExecutableDir()
{
    std::string path = SysExecutablePath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}
