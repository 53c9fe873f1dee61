#include "core/app/WinMain.h"

#include "core/app/BuildFolders.h"
#include "core/app/CGameApp.h"
#include "core/base/TextNoCase.h"
#include "core/settings/CIniStore.h"
#include "core/settings/CRegistryKey.h"
#include "platform/system/SysAppWindow.h"
#include "platform/system/SysDataFolder.h"
#include "platform/system/SysInstance.h"
#include "platform/system/SysMessageBox.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysRegistry.h"
#include "platform/system/SysStatus.h"
#include "platform/system/SysText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

const WCHAR RUN_ONCE_NAME[] = u"VelkoFizzlo for Lumbrae";
const BuildConfig* g_pBuild = nullptr;

namespace
{
// The setting that replaces the built-in key of scrambled settings files.
const WCHAR SETTINGS_KEY_VALUE[] = u"SettingsKey";

std::string FormatMegabytes(double megabytes, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, megabytes);
    return text;
}

// The end when free memory is too low: the message (not with "/NoCloseFS") and EXIT_LOW_MEMORY.
int EndForLowMemory(const BuildConfig& build, DWORD available, bool noCloseFS)
{
    if (!noCloseFS)
        ShowLowMemoryMessage(build, available);
    return EXIT_LOW_MEMORY;
}

// The run of the game once this is the only copy with enough free memory: the configuration, the
// game application, the keeper, the run and its end.
int RunGame(const BuildConfig& build, void* instance, bool noCloseFS)
{
    AppConfig config = {instance,
                        build.pszTitle,
                        nullptr,
                        30,
                        30,
                        build.dwDisplayFlags,
                        noCloseFS ? 0x101u : 1u,
                        0,
                        0,
                        0,
                        {build.anDisplayArgs[0], build.anDisplayArgs[1], build.anDisplayArgs[2],
                         build.anDisplayArgs[3], build.anDisplayArgs[4], build.anDisplayArgs[5]},
                        PROGRAM_ICON_ID};
    SoundConfig sound = {22050, 0, 1, 1, 16};

    {
        CRegistryKey game(HKEY_LOCAL_MACHINE, build.pszGameKey, false);
        CWString key = game.ReadString(SETTINGS_KEY_VALUE, nullptr);
        if (!key.IsEmpty())
            CIniStore::SetDefaultKey(key.GetAnsi());
    }
    {
        CRegistryKey service(HKEY_LOCAL_MACHINE, FS_SERVICE_KEY, true);
    }
    PrepareStateFolders();
    SysRemoveRegistryLeftovers(SysRegistryPath());

    CGameApp app(config, sound);
    app.AddIgnoredWindow(u"GAPIFORCEREFRESH", nullptr);
    app.AddIgnoredWindow(u"Dialog", u"\\Windows\\rnaapp.exe");

    std::u16string keeper = SysGetModulePath();
    size_t slash = keeper.rfind(u'/');
    keeper.resize(slash == std::u16string::npos ? keeper.size() : slash + 1);
    keeper += u"fsguard";
    errno = 0;
    if (SysSpawnProcess(keeper, {std::u16string(app.GetClassName())}) < 0)
    {
        // The game runs on without it.
        int reason = errno;
        std::fprintf(
            stderr,
            "cannot start the keeper %s (%s): the taskbar will not be given back should the game end "
            "without doing so\n",
            SysUtf16ToUtf8(keeper).c_str(), reason ? std::strerror(reason) : "not started");
    }

    HRESULT result = app.Run();

    if (app.GetError()[0] != 0)
    {
        SysMessageBeep(0);
        std::fprintf(stderr, "%s\n", SysUtf16ToUtf8(app.GetError()).c_str());
        std::fflush(stderr);
        SysTerminateProcess(EXIT_START_FAILED);
    }
    RepaintAllWindows();
    // Told first, as at the start; the screens then save as the game application goes.
    if (app.RanOutOfMemory())
    {
        app.TellOutOfMemory();
        return EXIT_LOW_MEMORY;
    }
    return FAILED(app.GetStartResult()) ? EXIT_START_FAILED : (int)result;
}

std::u16string RunOnceMutex(const WCHAR* name)
{
    return std::u16string(u"VelkoRunOnce V1.0 ") + (name ? name : u"");
}

// The first top-level window of a process, or 0.
HWND FindWindowOfProcess(int pid)
{
    for (HWND window : pid > 0 ? SysWindowEnum() : std::vector<HWND>())
    {
        SSysWindowInfo info;
        if (SysWindowGetInfo(window, &info) && (int)info.pid == pid)
            return window;
    }
    return 0;
}
} // namespace

bool AcquireRunOnce(const WCHAR* name, std::string* error)
{
    return SysAcquireRunOnce(RunOnceMutex(name).c_str(), error);
}

HWND FindWindowByModule(const WCHAR* modulePath)
{
    std::u16string wanted = modulePath ? modulePath : u"";
    for (HWND window : SysWindowEnum())
    {
        SSysWindowInfo info;
        if (!SysWindowGetInfo(window, &info) || info.pid == 0)
            continue;
        std::u16string path;
        if (!SysGetProcessPath((int)info.pid, path))
            continue;
        if (WideCompareNoCase(path.c_str(), wanted.c_str()) == 0)
            return window;
    }
    return 0;
}

void ShowLowMemoryMessage(const BuildConfig& build, DWORD available)
{
    // One decimal, or as many more as it takes for the two figures to differ.
    const double need = build.dwMemoryThreshold / 1048576.0, free = available / 1048576.0;
    int decimals = 1;
    while (decimals < 7 && FormatMegabytes(need, decimals) == FormatMegabytes(free, decimals))
        ++decimals;
    // Made without the heap: it may be told when memory has run out.
    char text[160];
    std::snprintf(text, sizeof text,
                  "To run the game you need at least %.*f MB of free program memory. Now free %.*f MB.",
                  decimals, need, decimals, free);
    WCHAR wide[sizeof text];
    size_t n = 0;
    for (; text[n] != 0; ++n)
        wide[n] = (WCHAR)(unsigned char)text[n];
    wide[n] = 0;
    SysMessageBox(wide, nullptr, MB_ICONHAND);
}

void ShowOutOfMemoryMessage()
{
    SysMessageBox(OUT_OF_MEMORY_TEXT, nullptr, MB_ICONHAND);
}

void RepaintAllWindows()
{
    for (HWND window : SysWindowEnum())
        SysWindowInvalidate(window);
}

int WinMain(const BuildConfig& build, void* instance, void*, const WCHAR* commandLine, int)
{
    g_pBuild = &build;
    g_pszGameKey = build.pszGameKey;
    SetOrientationBinding(build.bOrientationAtRunTime);
    SysSetBuildFolder(BuildFolderOf(build.pszGameMode));

    // An installed game without a home, or whose folder cannot be made, has no folder for its files
    // (told on stderr): it writes nothing. The registry is seeded only once this is the only copy.
    if (!SysMakeStartFolders())
        return EXIT_START_FAILED;

    std::string lockError;
    if (!AcquireRunOnce(RUN_ONCE_NAME, &lockError))
    {
        if (!lockError.empty())
        {
            std::fprintf(stderr, "%s\n", lockError.c_str());
            return EXIT_START_FAILED;
        }
        std::u16string self = SysGetModulePath();
        HWND other = FindWindowByModule(self.c_str());
        // The other build holds the lock: its window comes to the front in place of this one's.
        if (!other)
            other = FindWindowOfProcess(SysRunOnceHolder(RunOnceMutex(RUN_ONCE_NAME).c_str()));
        if (other)
            SysSetForegroundWindow(other);
        return 0;
    }

    DWORD available = SysAvailablePhysicalMemory();
    std::u16string line = commandLine ? commandLine : u"";
    bool noCloseFS = line == u"/NoCloseFS";
    if (available < build.dwMemoryThreshold)
        return EndForLowMemory(build, available, noCloseFS);
    try
    {
        return RunGame(build, instance, noCloseFS);
    }
    catch (const std::bad_alloc&)
    {
        // Memory ran out outside the run; the game application, if there was one, has saved as it went.
        if (!noCloseFS)
            ShowOutOfMemoryMessage();
        return EXIT_LOW_MEMORY;
    }
}

int GameMain(const BuildConfig& build, int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    std::u16string commandLine = SysUtf8ToUtf16(line.c_str());
    static int s_nInstance = 0;
    return WinMain(build, &s_nInstance, nullptr, commandLine.c_str(), 1);
}
