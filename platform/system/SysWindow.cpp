/*
 * Keeps a window list that processes share as a folder of small text files, one per window. The
 * process that makes a window holds an exclusive flock on its file while the window lives, and
 * readers count a record only while that lock is held, so the windows of a process that ends drop
 * out by themselves. A second lock covers the folder: shared for looking, exclusive for changing.
 * Stacking is a number in each record, the highest on top. The taskbar has no record and is
 * answered for separately.
 */
#include "platform/system/SysWindow.h"

#include "platform/system/CSysLockFile.h"
#include "platform/system/SysEscape.h"
#include "platform/system/SysFd.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysRegistry.h"
#include "platform/system/SysState.h"
#include "platform/system/SysText.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char16_t TASKBAR_CLASS[] = u"HHTaskbar";
constexpr LONG TASKBAR_HEIGHT = 26;

// What this process keeps for a window it made. Closing fd gives up the lock and makes the record
// dead to every reader, so it stays open until SysWindowDestroy.
struct SOwnWindow
{
    int fd; // holds the record's lock
    std::string dir;
    DWORD raises; // the raise requests taken so far
};

// Guards g_ownWindows. It may be taken while the folder lock is held, as CreateWindowRecord does,
// but the folder lock is never asked for under it; otherwise two threads could wait for each
// other.
std::mutex g_ownLock;
std::map<SYSWND, SOwnWindow> g_ownWindows;
std::atomic<uint32_t> g_nSerial{0};
std::atomic<PFN_SYS_INVALIDATE> g_pfnInvalidate{nullptr};
// Kept per thread, so a failure on one thread does not replace the reason another is about to
// read.
thread_local std::string t_createError;

// Records why SysWindowCreate failed: what was done to which file, and the system's reason.
SYSWND CreateFailed(const std::string& what, int error)
{
    t_createError = what + ": " + (error != 0 ? std::strerror(error) : "failed");
    return SYSWND_NONE;
}

// Clears bit 0, so handles that differ only there name the same window; the handles made here have
// it clear.
SYSWND Normalize(SYSWND window)
{
    return window & ~(SYSWND)1;
}

// The upper half of a handle is the process id, the lower half twice the serial: process 1234 with
// serial 3 gives "w-1234-3".
std::string RecordName(SYSWND window)
{
    return "w-" + std::to_string(window >> 32) + "-" + std::to_string((window & 0xFFFFFFFFu) >> 1);
}

// Takes digits only, without sign or space, and leaves *value alone on failure.
bool ParseNumber(std::string_view s, uint64_t max, uint64_t* value)
{
    if (s.empty() || s.size() > 20)
        return false;
    uint64_t v = 0;
    for (char c : s)
    {
        if (c < '0' || c > '9')
            return false;
        uint64_t next = v * 10 + (uint64_t)(c - '0');
        // A wrapped product does not divide back to v: the last digit of 18446744073709551616
        // wraps next to 0, and 0 / 10 is not 1844674407370955161.
        if (next / 10 != v)
            return false;
        v = next;
    }
    if (v > max)
        return false;
    *value = v;
    return true;
}

bool ParseSigned(std::string_view s, LONG* value)
{
    bool negative = !s.empty() && s[0] == '-';
    uint64_t v;
    // The negative side reaches one further: "-2147483648" passes, "2147483648" does not. Negating
    // as int64_t keeps that lowest value from overflowing.
    if (!ParseNumber(negative ? s.substr(1) : s, negative ? 0x80000000u : 0x7FFFFFFFu, &v))
        return false;
    *value = negative ? (LONG)(-(int64_t)v) : (LONG)v;
    return true;
}

bool ParseRecordName(std::string_view name, SYSWND* window)
{
    if (name.substr(0, 2) != "w-")
        return false;
    name.remove_prefix(2);
    size_t dash = name.find('-');
    uint64_t pid, serial;
    if (dash == std::string_view::npos || !ParseNumber(name.substr(0, dash), 0xFFFFFFFFu, &pid) ||
        !ParseNumber(name.substr(dash + 1), 0x7FFFFFFFu, &serial) || serial == 0)
        return false;
    *window = (pid << 32) | (serial << 1);
    // "w-07-1" reads as process 7, serial 1, but is written "w-7-1", so it is refused. *window is
    // already set by then; callers use it only on true.
    return RecordName(*window) == std::string("w-") + std::string(name); // one spelling per window
}

} // namespace

// Must stay in step with SysWindowParseRecord, which passes over keys it does not know: a key
// added here is lost on reading until it has a branch there.
std::string SysWindowFormatRecord(const SSysWindowInfo& info)
{
    std::string out;
    out += "pid " + std::to_string(info.pid) + "\n";
    out += "class " + SysQuote(SysUtf16ToUtf8(info.className)) + "\n";
    out += "title " + SysQuote(SysUtf16ToUtf8(info.title)) + "\n";
    out += "path " + SysQuote(SysUtf16ToUtf8(info.programPath)) + "\n";
    out += "rect " + std::to_string(info.rect.left) + " " + std::to_string(info.rect.top) + " " +
           std::to_string(info.rect.right) + " " + std::to_string(info.rect.bottom) + "\n";
    out += std::string("visible ") + (info.visible ? "1" : "0") + "\n";
    out += "z " + std::to_string(info.z) + "\n";
    out += "raises " + std::to_string(info.raises) + "\n";
    return out;
}

bool SysWindowParseRecord(std::string_view text, SSysWindowInfo* info)
{
    // Filled in place of *info, which changes only when the whole record is good. Lines may come
    // in any order, one with a bad value is passed over, and of a repeated key the last good line
    // counts.
    SSysWindowInfo r{};
    // One bit for each field a record must have: 1 pid, 2 class, 4 rect, 8 z, together 15. The
    // other fields may be missing and keep their initial values.
    unsigned seen = 0;
    while (!text.empty())
    {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        size_t space = line.find(' ');
        if (space == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, space);
        std::string_view rest = line.substr(space + 1);
        std::string s;
        uint64_t n;
        if (key == "pid" && ParseNumber(rest, 0xFFFFFFFFu, &n))
        {
            r.pid = (DWORD)n;
            seen |= 1;
        }
        else if ((key == "class" || key == "title" || key == "path") && SysReadQuoted(&rest, &s) &&
                 rest.empty())
        {
            std::u16string wide = SysUtf8ToUtf16(s.c_str());
            if (key == "class")
            {
                r.className = wide;
                seen |= 2;
            }
            else if (key == "title")
            {
                r.title = wide;
            }
            else
            {
                r.programPath = wide;
            }
        }
        else if (key == "rect")
        {
            // Exactly four numbers are wanted: "1 2 3" ends with count 3, "1 2 3 4 5" leaves "5"
            // in rest, and a doubled space gives an empty piece that ParseSigned refuses.
            LONG v[4];
            int count = 0;
            while (count < 4)
            {
                size_t sp = rest.find(' ');
                if (!ParseSigned(rest.substr(0, sp), &v[count]))
                    break;
                ++count;
                rest = sp == std::string_view::npos ? std::string_view() : rest.substr(sp + 1);
                if (sp == std::string_view::npos)
                    break;
            }
            if (count == 4 && rest.empty())
            {
                r.rect = RECT{v[0], v[1], v[2], v[3]};
                seen |= 4;
            }
        }
        else if (key == "visible" && (rest == "0" || rest == "1"))
        {
            r.visible = rest == "1";
        }
        else if (key == "z" && ParseNumber(rest, UINT64_MAX, &n))
        {
            r.z = n;
            seen |= 8;
        }
        else if (key == "raises" && ParseNumber(rest, 0xFFFFFFFFu, &n))
        {
            r.raises = (DWORD)n;
        }
    }
    if (seen != 15)
        return false;
    *info = std::move(r);
    return true;
}

namespace
{

// Whether the record open on fd is held by a live owner. Readers hold the directory lock shared,
// so only a test with a shared lock is allowed here; removing is for writers.
bool IsHeld(int fd)
{
    for (;;)
    {
        // A flock belongs to one opening of the file, so this descriptor conflicts with the
        // owner's even inside the owner's process. Shared locks coexist, so two readers testing at
        // once do not take each other for the owner.
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
        {
            ::flock(fd, LOCK_UN);
            return false;
        }
        if (errno != EINTR)
            return errno == EWOULDBLOCK;
    }
}

// Whether a folder is at dir itself (a link there is none).
bool IsFolder(const std::string& dir)
{
    struct stat st;
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The lock on the whole directory: shared while reading records, exclusive while changing them.
// Only a folder of the program's own is locked: a link planted at its name is never followed (no lock
// is held then, and the folder counts as empty until a window is made, which makes it anew).
class CDirLock : public CSysLockFile
{
public:
    CDirLock(const std::string& dir, bool exclusive)
        : CSysLockFile(IsFolder(dir) ? dir + "/.lock" : std::string(), exclusive)
    {
    }
};

struct SRecord
{
    SYSWND window;
    SSysWindowInfo info;
};

// The live record of a window; the directory lock must be held.
bool ReadRecord(const std::string& dir, SYSWND window, SSysWindowInfo* info)
{
    int fd = SysOpenExistingOwnFile((dir + "/" + RecordName(window)).c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    std::string text;
    // IsHeld comes first: the file of an owner that is gone may lie here until the next SweepDead,
    // and must not pass for a window.
    bool ok = IsHeld(fd) && SysReadFd(fd, &text, 65536) && SysWindowParseRecord(text, info);
    ::close(fd);
    return ok;
}

// Every live record, topmost first; the directory lock must be held.
std::vector<SRecord> ReadAll(const std::string& dir)
{
    std::vector<SRecord> out;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return out;
    std::vector<SYSWND> windows;
    while (struct dirent* e = ::readdir(d))
    {
        SYSWND w;
        if (ParseRecordName(e->d_name, &w))
            windows.push_back(w);
    }
    ::closedir(d);
    for (SYSWND w : windows)
    {
        SRecord r{w, {}};
        if (ReadRecord(dir, w, &r.info))
            out.push_back(std::move(r));
    }
    // Equal z values fall back to the larger handle, so the order does not depend on how the
    // folder lists its names.
    std::sort(out.begin(), out.end(), [](const SRecord& a, const SRecord& b) {
        return a.info.z != b.info.z ? a.info.z > b.info.z : a.window > b.window;
    });
    return out;
}

// Removes the records of owners that are gone; the directory lock must be held exclusively.
void SweepDead(const std::string& dir)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    // Collected first and unlinked after the listing is closed, so the folder does not change
    // under readdir.
    std::vector<std::string> dead;
    while (struct dirent* e = ::readdir(d))
    {
        SYSWND w;
        if (!ParseRecordName(e->d_name, &w))
            continue;
        std::string path = dir + "/" + e->d_name;
        int fd = SysOpenExistingOwnFile(path.c_str(), O_RDONLY);
        // A second name of another file is no record: the name goes, the file stays as it is.
        if (fd < 0 && errno == EMLINK)
            dead.push_back(path);
        if (fd < 0)
            continue;
        // Succeeds only when no owner holds the record. The exclusive folder lock matters here:
        // without it, a record just created but not yet locked by CreateWindowRecord would look
        // dead.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            dead.push_back(path);
        ::close(fd);
    }
    ::closedir(d);
    for (const std::string& path : dead)
        ::unlink(path.c_str());
}

// Relies on the order of ReadAll, topmost first. With no records it is 0, so the first window gets
// z 1.
uint64_t TopZ(const std::vector<SRecord>& records)
{
    return records.empty() ? 0 : records.front().info.z;
}

// Rewrites the live record of a window in place (its owner's lock stays on the file).
template <typename F>
bool UpdateRecord(SYSWND window, F change)
{
    window = Normalize(window);
    std::string dir = SysWindowDirectoryPath();
    CDirLock lock(dir, true);
    if (!lock.Held())
        return false;
    int fd = SysOpenExistingOwnFile((dir + "/" + RecordName(window)).c_str(), O_RDWR);
    if (fd < 0)
        return false;
    std::string text;
    SSysWindowInfo info;
    bool ok = IsHeld(fd) && SysReadFd(fd, &text, 65536) && SysWindowParseRecord(text, &info);
    if (ok)
    {
        // Runs under the exclusive folder lock, so the callback may call ReadAll, and no other
        // update comes between reading the record and writing it back.
        change(dir, info);
        // The same file is rewritten because a new one put in its place would not carry the
        // owner's lock and would read as dead.
        ok = SysRewriteFd(fd, SysWindowFormatRecord(info));
    }
    ::close(fd);
    return ok;
}

bool SameClass(const std::u16string& a, const WCHAR* b)
{
    // Case is ignored for A to Z only. The test for y == 0 returns before i moves on, so b is not
    // read past its terminator.
    size_t i = 0;
    for (; i < a.size(); ++i)
    {
        char16_t x = a[i], y = b[i];
        if (y == 0)
            return false;
        if (x >= 'A' && x <= 'Z')
            x = (char16_t)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = (char16_t)(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return b[i] == 0;
}

// Built on each call from the screen size and the shown state: a strip across the full width and
// the top 26 rows, with process 0 and z 0.
bool TaskbarInfo(SSysWindowInfo* info)
{
    SIZE screen = SysGetScreenSize();
    *info = SSysWindowInfo{
        0, TASKBAR_CLASS, u"", u"", RECT{0, 0, screen.cx, TASKBAR_HEIGHT}, SysIsTaskbarShown(), 0};
    return true;
}
} // namespace

std::string SysWindowDirectoryPath()
{
    return SysRegistryLocation() + ".windows";
}

namespace
{
SYSWND CreateWindowRecord(const WCHAR* className, const WCHAR* title, const RECT& rect, bool visible,
                          bool makeFolder)
{
    // Cleared first, so the text left after a call belongs to that call. A null class name fails
    // with the text empty.
    t_createError.clear();
    if (!className)
        return SYSWND_NONE;
    std::string dir = SysWindowDirectoryPath();
    // Cleared so that a failure which sets no errno is told as "failed" and not with the reason of
    // some earlier call.
    errno = 0;
    if (makeFolder && !SysMakeOwnFolder(dir, 0755))
        return CreateFailed("cannot make the window folder " + dir, errno);
    if (!makeFolder && !IsFolder(dir))
        return CreateFailed("no window folder " + dir, ENOENT);
    errno = 0;
    CDirLock lock(dir, true);
    if (!lock.Held())
        return CreateFailed("cannot lock the window folder " + dir, errno);
    // Dead records are removed here, where the folder lock is exclusive; readers hold it shared
    // and merely skip them.
    SweepDead(dir);

    uint32_t serial = g_nSerial.fetch_add(1) + 1;
    // The serial is shifted up by one bit, and 0x7FFFFFFF is the last that then fits the lower
    // half, as 0xFFFFFFFE. One more would run into the process id.
    if (serial > 0x7FFFFFFFu)
        return CreateFailed("no window number left in " + dir, 0);
    SYSWND window = ((SYSWND)(uint32_t)::getpid() << 32) | ((SYSWND)serial << 1);
    // The new window goes on top: with live z values 3, 5 and 8 it gets 9. The exclusive folder
    // lock keeps two processes from choosing the same number.
    SSysWindowInfo info{(DWORD)::getpid(),     className, title ? std::u16string(title) : std::u16string(),
                        SysGetModulePath(),    rect,      visible,
                        TopZ(ReadAll(dir)) + 1};

    std::string path = dir + "/" + RecordName(window);
    // O_EXCL refuses a name that exists, a symbolic link included, so the record is always a new
    // file.
    int fd = SysOpenFd(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    if (fd < 0 && errno == EEXIST)
    {
        // Left by a process of the same id that is gone (a live one would be this process).
        ::unlink(path.c_str());
        fd = SysOpenFd(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    }
    if (fd < 0)
        return CreateFailed("cannot create the window record " + path, errno);
    errno = 0;
    // Locked and written before the folder lock is let go, so readers that wait for it find the
    // record complete and held.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !SysRewriteFd(fd, SysWindowFormatRecord(info)))
    {
        // Saved first, since unlink and close may change errno.
        int error = errno;
        ::unlink(path.c_str());
        ::close(fd);
        return CreateFailed("cannot write the window record " + path, error);
    }
    std::lock_guard<std::mutex> own(g_ownLock);
    g_ownWindows[window] = SOwnWindow{fd, dir, 0};
    return window;
}
} // namespace

SYSWND SysWindowCreate(const WCHAR* className, const WCHAR* title, const RECT& rect, bool visible)
{
    return CreateWindowRecord(className, title, rect, visible, true);
}

SYSWND SysWindowCreateInFolder(const WCHAR* className, const WCHAR* title, const RECT& rect, bool visible)
{
    // The folder is not made here; if there is none, the call fails and SysWindowCreateError says
    // so.
    return CreateWindowRecord(className, title, rect, visible, false);
}

std::string SysWindowCreateError()
{
    return t_createError;
}

bool SysWindowDestroy(SYSWND window)
{
    window = Normalize(window);
    SOwnWindow own;
    {
        std::lock_guard<std::mutex> guard(g_ownLock);
        // Only windows made by this process are in the map. Looking up and erasing under one lock
        // lets a single thread go on when two destroy the same window; the other gets false.
        auto it = g_ownWindows.find(window);
        if (it == g_ownWindows.end())
            return false;
        own = it->second;
        g_ownWindows.erase(it);
    }
    {
        // The name is removed before the descriptor is closed, so the record does not lose its
        // lock while it can still be found.
        CDirLock lock(own.dir, true);
        ::unlink((own.dir + "/" + RecordName(window)).c_str());
    }
    ::close(own.fd);
    return true;
}

bool SysWindowGetInfo(SYSWND window, SSysWindowInfo* info)
{
    window = Normalize(window);
    // Answered before the folder is touched, so it works even when no window folder exists.
    if (window == SYSWND_TASKBAR)
        return TaskbarInfo(info);
    if (window == SYSWND_NONE)
        return false;
    std::string dir = SysWindowDirectoryPath();
    CDirLock lock(dir, false);
    return lock.Held() && ReadRecord(dir, window, info);
}

bool SysWindowExists(SYSWND window)
{
    SSysWindowInfo info;
    return SysWindowGetInfo(window, &info);
}

bool SysWindowGetRect(SYSWND window, RECT* rect)
{
    SSysWindowInfo info;
    if (!SysWindowGetInfo(window, &info))
        return false;
    *rect = info.rect;
    return true;
}

bool SysWindowMove(SYSWND window, const RECT& rect)
{
    // Works on windows of other processes too, and leaves the stacking as it is. False means that
    // the folder could not be locked or the record is not live or could not be rewritten.
    return UpdateRecord(window, [&](const std::string&, SSysWindowInfo& info) { info.rect = rect; });
}

bool SysWindowShow(SYSWND window, bool visible)
{
    // The taskbar has no record to update, so its state is set through its own call.
    if (Normalize(window) == SYSWND_TASKBAR)
        return SysSetTaskbarShown(visible);
    return UpdateRecord(window, [&](const std::string&, SSysWindowInfo& info) { info.visible = visible; });
}

bool SysWindowSetForeground(SYSWND window)
{
    if (Normalize(window) == SYSWND_TASKBAR)
        return true;
    return UpdateRecord(window, [&](const std::string& dir, SSysWindowInfo& info) {
        std::vector<SRecord> all = ReadAll(dir);
        // A window already on top keeps its z, so repeated calls do not drive the numbers up.
        // Otherwise, with z 4 under a top of 9, it gets 10.
        if (all.empty() || Normalize(window) != all.front().window)
            info.z = TopZ(all) + 1;
        // Counted only when another process does the raising; the owner notices the new count in
        // SysWindowTakeRaiseRequest.
        if (info.pid != (DWORD)::getpid())
            ++info.raises;
    });
}

bool SysWindowTakeRaiseRequest(SYSWND window)
{
    window = Normalize(window);
    SSysWindowInfo info;
    if (!SysWindowGetInfo(window, &info))
        return false;
    std::lock_guard<std::mutex> guard(g_ownLock);
    auto it = g_ownWindows.find(window);
    // Compared with the count last taken, so requests that pile up are told once: from 2 to 5
    // gives true, the next call false. A window of another process gives false.
    if (it == g_ownWindows.end() || it->second.raises == info.raises)
        return false;
    it->second.raises = info.raises;
    return true;
}

SYSWND SysWindowFind(const WCHAR* className, const WCHAR* title)
{
    std::string dir = SysWindowDirectoryPath();
    {
        CDirLock lock(dir, false);
        if (lock.Held())
        {
            // The list is topmost first, so the highest match wins. A null class or title matches
            // anything, a given title must match exactly, and hidden windows count too.
            for (const SRecord& r : ReadAll(dir))
            {
                if ((!className || SameClass(r.info.className, className)) &&
                    (!title || r.info.title == title))
                    return r.window;
            }
        }
    }
    // Tried only after the records, and only when the class is named: a search with both arguments
    // null does not yield the taskbar.
    if (className && SameClass(TASKBAR_CLASS, className) && (!title || !*title))
        return SYSWND_TASKBAR;
    return SYSWND_NONE;
}

SYSWND SysWindowFromPoint(POINT point)
{
    std::string dir = SysWindowDirectoryPath();
    CDirLock lock(dir, false);
    if (!lock.Held())
        return SYSWND_NONE;
    for (const SRecord& r : ReadAll(dir))
    {
        const RECT& rc = r.info.rect;
        // Right and bottom edges lie outside: a window from y 0 to 26 is hit at 25 but not at 26.
        // Hidden windows are passed over for the one beneath, and the taskbar is not considered.
        if (r.info.visible && point.x >= rc.left && point.x < rc.right && point.y >= rc.top &&
            point.y < rc.bottom)
            return r.window;
    }
    return SYSWND_NONE;
}

std::vector<SYSWND> SysWindowEnum()
{
    std::vector<SYSWND> out;
    std::string dir = SysWindowDirectoryPath();
    CDirLock lock(dir, false);
    if (!lock.Held())
        return out;
    // Topmost first and hidden windows included, but without the taskbar.
    for (const SRecord& r : ReadAll(dir))
        out.push_back(r.window);
    return out;
}

bool SysWindowInvalidate(SYSWND window)
{
    window = Normalize(window);
    if (!SysWindowExists(window))
        return false;
    bool own;
    {
        std::lock_guard<std::mutex> guard(g_ownLock);
        own = g_ownWindows.count(window) != 0;
    }
    // Called with neither g_ownLock nor the folder lock held, so the hook may use the window
    // functions itself. For a window of another process nothing is called, yet the result is true.
    PFN_SYS_INVALIDATE hook = g_pfnInvalidate.load();
    if (own && hook)
        hook(window);
    return true;
}

void SysSetInvalidateHook(PFN_SYS_INVALIDATE hook)
{
    // Null is allowed: SysWindowInvalidate then only tells whether the window exists.
    g_pfnInvalidate.store(hook);
}
