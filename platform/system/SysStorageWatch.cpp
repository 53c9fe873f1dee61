#include "platform/system/SysStorageWatch.h"

#include "platform/system/SysFd.h"
#include "platform/system/SysStorage.h"
#include "platform/system/SysText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
const char PROCESS_MOUNT_TABLE[] = "/proc/self/mountinfo";
// How often the table is read again when no change is signalled (a table that is a plain file).
constexpr int RECHECK_MS = 200;

struct SMount
{
    std::string id;
    unsigned major;
    unsigned minor;
    std::string point;
};

struct SWatched
{
    std::string mountId;
    std::u16string name;
    bool reported;
};

// A mount point with its escapes (\040 for a space and so on) undone.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        bool octal = text[i] == '\\' && i + 3 < text.size();
        for (size_t k = i + 1; octal && k <= i + 3; ++k)
            octal = text[k] >= '0' && text[k] <= '7';
        if (octal)
        {
            out += (char)std::strtol(text.substr(i + 1, 3).c_str(), nullptr, 8);
            i += 3;
        }
        else
        {
            out += text[i];
        }
    }
    return out;
}

// The mounts of a table: "id parent major:minor root point ..." per line.
std::vector<SMount> ReadMounts(const std::string& path)
{
    std::vector<SMount> mounts;
    int fd = SysOpenFd(path.c_str(), O_RDONLY);
    std::string text;
    bool ok = fd >= 0 && SysReadFd(fd, &text);
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        return mounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        SMount m;
        std::string parent, device, root, point;
        if (!(fields >> m.id >> parent >> device >> root >> point))
            continue;
        if (std::sscanf(device.c_str(), "%u:%u", &m.major, &m.minor) != 2)
            continue;
        m.point = Unescape(point);
        mounts.push_back(m);
    }
    return mounts;
}

// Whether the path lies at or below the folder.
bool IsBelow(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return true;
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

// "/a" for "/a/b/c"; a path without a second separator names itself.
std::u16string FirstFolder(const std::string& path)
{
    size_t slash = path.find('/', 1);
    return SysUtf8ToUtf16(path.substr(0, slash).c_str());
}

class CStorageWatcher
{
public:
    ~CStorageWatcher() { Stop(); }

    bool Watch(const char* path)
    {
        char real[PATH_MAX];
        struct stat st;
        if (!::realpath(path, real) || ::stat(real, &st) != 0)
            return false;
        std::lock_guard<std::mutex> lock(m_Lock);
        // The mount of the file: its device, and the deepest mount point above it.
        const SMount* found = nullptr;
        std::vector<SMount> mounts = ReadMounts(TablePath());
        for (const SMount& m : mounts)
        {
            if (m.major == major(st.st_dev) && m.minor == minor(st.st_dev) && IsBelow(real, m.point) &&
                (!found || m.point.size() > found->point.size()))
                found = &m;
        }
        if (!found)
            return false;
        m_Watched.push_back({found->id, FirstFolder(real), false});
        if (!m_Thread.joinable())
            Start();
        return m_Thread.joinable();
    }

    void Stop()
    {
        std::thread thread;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Watched.clear();
            if (!m_Thread.joinable())
                return;
            char stop = 1;
            while (::write(m_StopPipe[1], &stop, 1) < 0 && errno == EINTR)
            {
            }
            thread = std::move(m_Thread);
        }
        thread.join();
        ::close(m_StopPipe[0]);
        ::close(m_StopPipe[1]);
    }

    void SetTable(const char* path)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Table = path ? path : "";
    }

private:
    std::string TablePath() const { return m_Table.empty() ? PROCESS_MOUNT_TABLE : m_Table; }

    void Start()
    {
        if (::pipe2(m_StopPipe, O_CLOEXEC) != 0)
            return;
        try
        {
            m_Thread = std::thread([this, table = TablePath()] { Run(table); });
        }
        catch (...)
        {
            // No thread: its pipe goes, and the caller learns why.
            ::close(m_StopPipe[0]);
            ::close(m_StopPipe[1]);
            throw;
        }
    }

    void Run(const std::string& table)
    {
        // The kernel's table signals every change to a reader that polls it; a plain file never does,
        // and is read again after a while.
        int tableFd = SysOpenFd(table.c_str(), O_RDONLY);
        for (;;)
        {
            pollfd fds[2] = {{m_StopPipe[0], POLLIN, 0}, {tableFd, POLLPRI, 0}};
            int n = ::poll(fds, tableFd >= 0 ? 2 : 1, RECHECK_MS);
            if (n > 0 && fds[0].revents)
                break;
            // A look that runs out of memory finds nothing; the next one tries again.
            try
            {
                Check(table);
            }
            catch (const std::bad_alloc&)
            {
            }
        }
        if (tableFd >= 0)
            ::close(tableFd);
    }

    // Reports every watched file system that is no longer in the table.
    void Check(const std::string& table)
    {
        std::vector<SMount> mounts = ReadMounts(table);
        if (mounts.empty())
            return; // an unreadable table says nothing
        std::vector<std::u16string> gone;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            for (SWatched& w : m_Watched)
            {
                if (w.reported)
                    continue;
                bool present = false;
                for (const SMount& m : mounts)
                    present = present || m.id == w.mountId;
                if (present)
                    continue;
                // Every file of that file system is reported with it, once.
                for (SWatched& other : m_Watched)
                {
                    if (other.mountId == w.mountId)
                        other.reported = true;
                }
                gone.push_back(w.name);
            }
        }
        for (const std::u16string& name : gone)
            SysPostStorageNotification(SHCNE_MEDIAREMOVED, name.c_str());
    }

    std::mutex m_Lock;
    std::vector<SWatched> m_Watched;
    std::thread m_Thread;
    int m_StopPipe[2] = {-1, -1};
    std::string m_Table;
};

CStorageWatcher& Watcher()
{
    static CStorageWatcher watcher;
    return watcher;
}
} // namespace

bool SysWatchStorage(const WCHAR* path)
{
    if (!path)
        return false;
    return Watcher().Watch(SysUtf16ToUtf8(path).c_str());
}

void SysStopStorageWatch()
{
    Watcher().Stop();
}

void SysSetMountTable(const char* path)
{
    Watcher().SetTable(path);
}
