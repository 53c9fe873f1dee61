/*
 * Reads free memory and mains power from the kernel's text files. Memory is taken from the
 * environment override first, then from MemAvailable, then from sysinfo, and is 0 if all of these
 * fail. Power status comes from the test hook when one is installed, otherwise from a scan of the
 * power supplies.
 */
#include "platform/system/SysStatus.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
std::atomic<PFN_SYS_AC_STATUS> g_pfnAcStatus{nullptr};

// Plain truncation would turn 8 GiB into 0; this gives 0xFFFFFFFF.
DWORD Clamp32(unsigned long long value)
{
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : (DWORD)value;
}

// The MemAvailable line of the kernel's memory figures, in bytes; false when missing.
bool ReadMemAvailable(unsigned long long& bytes)
{
    int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    // One byte is held back for the terminator that strstr and strtoull need.
    ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    buffer[n] = 0;
    const char* line = std::strstr(buffer, "MemAvailable:");
    if (!line)
        return false;
    char* end = nullptr;
    // 13 is the length of "MemAvailable:". strtoull skips the spaces after it, and an unmoved end
    // means that no number followed.
    unsigned long long kb = std::strtoull(line + 13, &end, 10);
    if (end == line + 13)
        return false;
    bytes = kb * 1024ull;
    return true;
}

std::string ReadSmallFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    char buffer[64];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    std::string text(buffer, n > 0 ? (size_t)n : 0);
    // The files end in a newline, which would defeat the exact comparisons in RealAcStatus.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

bool RealAcStatus(BYTE& status)
{
    // Mains is the starting answer, and it stands when the folder cannot be opened, as on a
    // machine without power supply entries.
    status = 1;
    DIR* dir = ::opendir("/sys/class/power_supply");
    if (!dir)
        return true;
    while (struct dirent* entry = ::readdir(dir))
    {
        if (entry->d_name[0] == '.')
            continue;
        std::string base = std::string("/sys/class/power_supply/") + entry->d_name + "/";
        if (ReadSmallFile(base + "type") == "Battery" && ReadSmallFile(base + "status") == "Discharging")
            status = 0;
    }
    ::closedir(dir);
    return true;
}
} // namespace

DWORD SysAvailablePhysicalMemory()
{
    if (const char* fake = std::getenv("FIZZLO_FAKE_FREE_MEMORY"); fake && *fake)
        return Clamp32(std::strtoull(fake, nullptr, 10));
    unsigned long long bytes = 0;
    if (ReadMemAvailable(bytes))
        return Clamp32(bytes);
    struct sysinfo info;
    if (::sysinfo(&info) != 0)
        return 0;
    // freeram counts units of mem_unit bytes; widening it first keeps the product from overflowing
    // where long has 32 bits.
    return Clamp32((unsigned long long)info.freeram * info.mem_unit);
}

bool SysGetAcLineStatus(BYTE& status)
{
    PFN_SYS_AC_STATUS hook = g_pfnAcStatus.load();
    return hook ? hook(status) : RealAcStatus(status);
}

void SysSetAcLineStatusHook(PFN_SYS_AC_STATUS hook)
{
    g_pfnAcStatus.store(hook);
}
