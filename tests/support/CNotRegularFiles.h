// Things other than a regular file for a player's file to be a link to, made in a folder of a test: a
// pipe, a character device and a folder. The device is a node of the null device made with mknod, which
// needs root; without that right the system's /dev/null stands in, but only when this process cannot
// write /dev, so that code that wrongly replaced what a link points to could never harm a real device.
// Stamp() tells whether anything touched them. While they exist a watchdog ends a test that hangs on
// the pipe.
#pragma once

#include "tests/support/CHangWatchdog.h"

#include <filesystem>
#include <string>
#include <vector>

class CNotRegularFiles
{
public:
    struct SThing
    {
        const char* what; // "a pipe", "a device", "a folder"
        std::filesystem::path path;
    };

    // Makes them in folder, which is made when missing.
    explicit CNotRegularFiles(const std::filesystem::path& folder);
    CNotRegularFiles(const CNotRegularFiles&) = delete;
    CNotRegularFiles& operator=(const CNotRegularFiles&) = delete;

    // The ones that could be made safely (the device is left out when it could not).
    const std::vector<SThing>& Things() const { return m_Things; }
    // Why the device is missing from Things(); empty when it is there.
    const std::string& NoDevice() const { return m_strNoDevice; }
    // Type, inode and device number of each thing, the names in their folder and in the folder thing,
    // and whether a stray "<thing>.tmp" or "<thing>.unreadable" lies beside the stand-in device: equal
    // before and after when nothing touched them.
    std::string Stamp() const;

private:
    CHangWatchdog m_Watchdog{"a pipe, a device and a folder lie planted"};
    std::filesystem::path m_Folder;
    std::vector<SThing> m_Things;
    std::string m_strNoDevice;
};
