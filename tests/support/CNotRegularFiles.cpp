/*
 * Plants a pipe, a device and a folder, and describes their state as text for a test to compare
 * before and after. The constructor fills the list of things that Stamp() later walks, so a device
 * left out there is left out of the stamp too.
 */
#include "tests/support/CNotRegularFiles.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

CNotRegularFiles::CNotRegularFiles(const std::filesystem::path& folder) : m_Folder(folder)
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path pipe = folder / "pipe", device = folder / "null", inner = folder / "folder";
    // mkfifo fails when the name exists, so the folder must not hold a "pipe" yet.
    EXPECT_EQ(::mkfifo(pipe.c_str(), 0644), 0) << std::strerror(errno);
    m_Things.push_back({"a pipe", pipe});
    const int made = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3));
    // Saved at once, because the access call below may overwrite errno before the message is
    // built.
    const int error = errno;
    if (made == 0)
        m_Things.push_back({"a device", device});
    else if (::access("/dev", W_OK) != 0)
        m_Things.push_back({"a device", "/dev/null"});
    else
        m_strNoDevice = std::string("no device node can be made (") + std::strerror(error) +
                        ") and /dev is writable: /dev/null is not put at risk";
    std::filesystem::create_directories(inner);
    m_Things.push_back({"a folder", inner});
}

std::string CNotRegularFiles::Stamp() const
{
    std::string stamp;
    for (const SThing& thing : m_Things)
    {
        struct stat st = {};
        // lstat opens nothing, so the pipe cannot block here. For a thing that is gone the result
        // is -1 and the fields stay zero, which changes the stamp.
        int result = ::lstat(thing.path.c_str(), &st);
        stamp += thing.path.string() + ": " + std::to_string(result) + " " + std::to_string(st.st_mode) +
                 " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_rdev) + "\n";
        for (const char* suffix : {".tmp", ".unreadable"})
        {
            // symlink_status does not follow links, so a dangling link counts as there too.
            if (std::filesystem::exists(std::filesystem::symlink_status(thing.path.string() + suffix)))
                stamp += thing.path.string() + suffix + " is there\n";
        }
    }
    for (const std::filesystem::path& folder : {m_Folder, m_Folder / "folder"})
    {
        stamp += folder.string() + ":";
        for (const std::string& name : TestFolderNames(folder))
            stamp += " " + name;
        stamp += "\n";
    }
    return stamp;
}
