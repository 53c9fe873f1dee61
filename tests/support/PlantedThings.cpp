#include "tests/support/PlantedThings.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
const SPlantedKind kFolder = {"a folder", "it is a folder"};
const SPlantedKind kPipe = {"a pipe", "it is a pipe"};
const SPlantedKind kSocket = {"a socket", "it is a socket"};
const SPlantedKind kDevice = {"a device", "it is a device"};

// Binds a socket at path; a long path is reached through the folder's descriptor, so that it fits the
// socket address.
void BindSocket(const std::filesystem::path& path)
{
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0) << std::strerror(errno);
    const std::string name = "/proc/self/fd/" + std::to_string(folder) + "/" + path.filename().string();
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(name.size(), sizeof address.sun_path) << name;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int bound =
        sock >= 0 ? ::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) : -1;
    const int error = errno;
    if (sock >= 0)
        ::close(sock);
    ::close(folder);
    ASSERT_EQ(bound, 0) << std::strerror(error);
}
} // namespace

std::vector<SPlantedKind> PlantableKinds()
{
    std::vector<SPlantedKind> kinds = {kFolder, kPipe, kSocket};
    if (::geteuid() == 0)
        kinds.push_back(kDevice);
    return kinds;
}

void PlantThing(const SPlantedKind& kind, const std::filesystem::path& path)
{
    const std::string what = kind.what;
    if (what == kFolder.what)
    {
        std::filesystem::create_directory(path);
        WriteTestFile(path / "inside.txt", std::string("the player's own, inside"));
    }
    else if (what == kPipe.what)
        EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
    else if (what == kSocket.what)
        BindSocket(path);
    else
        EXPECT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
}

std::string ThingStamp(const std::filesystem::path& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return "nothing";
    std::string stamp = std::to_string(st.st_mode & S_IFMT) + " " + std::to_string(st.st_ino) + " " +
                        std::to_string(st.st_rdev);
    if (S_ISDIR(st.st_mode))
    {
        for (const std::string& name : TestFolderNames(path))
            stamp += " " + name + "=" + ReadTestText(path / name);
    }
    return stamp;
}

void ExpectPutAside(const std::filesystem::path& temporary, const std::filesystem::path& aside,
                    const std::string& stampBefore, const SPlantedKind& kind, const std::string& err)
{
    EXPECT_EQ(ThingStamp(aside), stampBefore) << aside << " holds " << kind.what << ", untouched";
    const std::string line =
        temporary.string() + " is in the way (" + kind.told + "); it is kept as " + aside.string() + "\n";
    EXPECT_NE(err.find(line), std::string::npos) << "stderr:\n" << err << "wanted:\n" << line;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary)))
        << "nothing stays at " << temporary;
}
