/*
 * Puts things other than regular files where a program expects a file, and checks how the program
 * dealt with them. PlantThing makes the thing, and ThingStamp takes its identity for comparison
 * before and after the run. CPlantedAtName combines both, optionally behind a symbolic link, and
 * watches through inotify whether the thing is opened. Its Expect methods are meant for after the
 * program has run, as they compare with the stamp taken in the constructor.
 */
#include "tests/support/PlantedThings.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// The first text of each kind also identifies it in PlantThing, so it must differ between kinds.
// The two device kinds share all their other texts.
const SPlantedKind kFolder = {"a folder", "it is a folder", "it is a folder, not a regular file",
                              "it is a link to a folder"};
const SPlantedKind kPipe = {"a pipe", "it is a pipe", "it is a pipe, not a regular file",
                            "it is a link to a pipe"};
const SPlantedKind kSocket = {"a socket", "it is a socket", "it is a socket, not a regular file",
                              "it is a link to a socket"};
const SPlantedKind kDevice = {"a device", "it is a device", "it is a device, not a regular file",
                              "it is a link to a device"};
const SPlantedKind kBlockDevice = {"a block device", "it is a device", "it is a device, not a regular file",
                                   "it is a link to a device"};

// Binds a socket at path; a long path is reached through the folder's descriptor, so that it fits the
// socket address.
void BindSocket(const std::filesystem::path& path)
{
    // The folder's descriptor stands in for its path, as in "/proc/self/fd/7/name", so only the
    // file name adds to the length.
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0) << std::strerror(errno);
    const std::string name = "/proc/self/fd/" + std::to_string(folder) + "/" + path.filename().string();
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Strictly less, which leaves room for the closing null copied below.
    ASSERT_LT(name.size(), sizeof address.sun_path) << name;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int bound =
        sock >= 0 ? ::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) : -1;
    // Saved now, because the close calls may change errno before the message is made.
    const int error = errno;
    // Closing the descriptor does not remove the socket's name from the folder, so the planted
    // socket remains.
    if (sock >= 0)
        ::close(sock);
    ::close(folder);
    ASSERT_EQ(bound, 0) << std::strerror(error);
}
} // namespace

std::vector<SPlantedKind> PlantableKinds()
{
    std::vector<SPlantedKind> kinds = {kFolder, kPipe, kSocket};
    // Making device nodes normally takes root, so other users get the first three kinds only.
    if (::geteuid() == 0)
    {
        kinds.push_back(kDevice);
        kinds.push_back(kBlockDevice);
    }
    return kinds;
}

void PlantThing(const SPlantedKind& kind, const std::filesystem::path& path)
{
    // Compared as text, so a copy of a kind works like the original. A text that matches none of
    // the first four is planted as a block device.
    const std::string what = kind.what;
    if (what == kFolder.what)
    {
        std::filesystem::create_directory(path);
        // Gives the folder some content, so that its stamp also shows a lost or changed file
        // inside.
        WriteTestFile(path / "inside.txt", std::string("the player's own, inside"));
    }
    else if (what == kPipe.what)
        EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
    else if (what == kSocket.what)
        BindSocket(path);
    else if (what == kDevice.what)
        EXPECT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
    else
        EXPECT_EQ(::mknod(path.c_str(), S_IFBLK | 0600, makedev(0, 0)), 0) << std::strerror(errno);
}

std::string ThingStamp(const std::filesystem::path& path)
{
    struct stat st;
    // lstat does not follow a link, so a link at path gets a stamp of its own.
    if (::lstat(path.c_str(), &st) != 0)
        return "nothing";
    // A rename within one file system keeps the inode number, so a moved thing has the same stamp
    // under its new name, while a copy made beside it does not. S_IFMT leaves out the permission
    // bits, so a change of mode goes unnoticed.
    std::string stamp = std::to_string(st.st_mode & S_IFMT) + " " + std::to_string(st.st_ino) + " " +
                        std::to_string(st.st_rdev);
    // Only a folder's entries are read. Opening a pipe here could block, and for a watched thing
    // it would count as an open.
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
    // The line break belongs to the match: a name ending in ".1" is then not found in a message
    // about ".10".
    const std::string line =
        temporary.string() + " is in the way (" + kind.told + "); it is kept as " + aside.string() + "\n";
    EXPECT_NE(err.find(line), std::string::npos) << "stderr:\n" << err << "wanted:\n" << line;
    // symlink_status looks at the name itself, so even a link whose target is gone counts as
    // something left there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary)))
        << "nothing stays at " << temporary;
}

// With viaLink, the thing for a name "save.dat" is made as "save.dat.thing" in elsewhere, and the
// name becomes a link to it. Without it, m_Thing and m_Name are the same path.
CPlantedAtName::CPlantedAtName(const SPlantedKind& kind, bool viaLink, const std::filesystem::path& name,
                               const std::filesystem::path& elsewhere)
    : m_Kind(kind), m_bViaLink(viaLink), m_Name(name),
      m_Thing(viaLink ? elsewhere / (name.filename().string() + ".thing") : name)
{
    // Opening a pipe can block until its other end is opened, so the watchdog is in place before
    // the pipe exists.
    if (std::string(kind.what) == kPipe.what)
        m_pWatchdog = std::make_unique<CHangWatchdog>("a pipe lies at " + name.string());
    if (viaLink)
        std::filesystem::create_directories(elsewhere);
    PlantThing(kind, m_Thing);
    if (viaLink)
        std::filesystem::create_symlink(m_Thing, name);
    m_strStamp = ThingStamp(m_Thing);
    // A folder gets no watch, since ThingStamp lists it and would raise an open event itself; for
    // a folder Opened therefore stays false. The other kinds are stamped by lstat alone, which
    // opens nothing.
    if (std::string(kind.what) != kFolder.what)
    {
        // Non-blocking, so that Opened returns at once when no event is waiting.
        m_nWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(m_nWatch, 0) << std::strerror(errno);
        if (m_nWatch >= 0)
        {
            // The watch belongs to the inode and not to the name, so it still reports after the
            // thing has been renamed.
            EXPECT_GE(::inotify_add_watch(m_nWatch, m_Thing.c_str(), IN_OPEN | IN_DONT_FOLLOW), 0)
                << m_Thing << ": " << std::strerror(errno);
        }
    }
}

CPlantedAtName::~CPlantedAtName()
{
    if (m_nWatch >= 0)
        ::close(m_nWatch);
}

std::string CPlantedAtName::What() const
{
    return m_bViaLink ? std::string("a link to ") + m_Kind.what : std::string(m_Kind.what);
}

std::string CPlantedAtName::Told() const
{
    return m_bViaLink ? m_Kind.linkTold : m_Kind.told;
}

bool CPlantedAtName::Opened() const
{
    char events[4096];
    // Reading uses up the events, so the answer is kept in m_bOpened; otherwise a second call
    // would say false.
    if (m_nWatch >= 0 && ::read(m_nWatch, events, sizeof events) > 0)
        m_bOpened = true;
    return m_bOpened;
}

void CPlantedAtName::ExpectPutAside(const std::filesystem::path& aside, const std::string& err) const
{
    const std::string line =
        m_Name.string() + " is in the way (" + Told() + "); it is kept as " + aside.string() + "\n";
    EXPECT_NE(err.find(line), std::string::npos) << "stderr:\n" << err << "wanted:\n" << line;
    if (m_bViaLink)
    {
        EXPECT_TRUE(std::filesystem::is_symlink(aside)) << aside << " is the link";
        std::error_code ec;
        // The link itself must have moved with its target unchanged, while the thing it points to
        // stays where it was planted.
        EXPECT_EQ(std::filesystem::read_symlink(aside, ec), m_Thing) << aside;
        EXPECT_EQ(ThingStamp(m_Thing), m_strStamp) << m_Thing << " holds " << m_Kind.what << ", untouched";
    }
    else
    {
        EXPECT_EQ(ThingStamp(aside), m_strStamp) << aside << " holds " << m_Kind.what << ", untouched";
    }
    EXPECT_FALSE(Opened()) << m_Thing << " was opened";
}

void CPlantedAtName::ExpectLeft() const
{
    // Without a link, the stamp check below already covers the name, as m_Thing is that path;
    // through a link, the name has to be checked separately.
    if (m_bViaLink)
    {
        std::error_code ec;
        EXPECT_EQ(std::filesystem::read_symlink(m_Name, ec), m_Thing) << m_Name;
    }
    EXPECT_EQ(ThingStamp(m_Thing), m_strStamp) << m_Thing << " holds " << m_Kind.what << ", untouched";
    EXPECT_FALSE(Opened()) << m_Thing << " was opened";
}
