/*
 * Adds a speaker, an allow list of windows and several window messages to CApplication. OnStart
 * opens the speaker and asks for storage events, which come back through WindowProc beside the
 * activation, character and wheel messages. WindowProc calls RequestQuit when an unlisted window
 * takes the foreground, and posts QUIT_CODE_FATAL for a fatal message or an event on the program's
 * own card. What it does not settle goes on to CApplication::WindowProc.
 */
#include "core/app/CSoundApplication.h"

#include "core/base/TextNoCase.h"
#include "core/graphics/CBitmapFont.h"
#include "core/graphics/CGameSurface.h"
#include "platform/system/SysAppWindow.h"
#include "platform/system/SysMessageBox.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysStorage.h"
#include "platform/system/SysText.h"

#include <atomic>
#include <cstdlib>

namespace
{
std::atomic<CSoundApplication::PFN_OPEN_SPEAKER> g_pfnOpenSpeaker{nullptr};

// WindowProc tests for these same four events, so an event added here needs adding there too.
constexpr LONG STORAGE_EVENTS =
    SHCNE_MEDIAINSERTED | SHCNE_MEDIAREMOVED | SHCNE_DRIVEREMOVED | SHCNE_DRIVEADD;

} // namespace

CSoundApplication::CSoundApplication(const AppConfig& config, const SoundConfig& soundConfig)
    : CApplication(config), m_SoundConfig(soundConfig)
{
    SetGraphicsRoot(m_pRoot);
}

CSoundApplication::~CSoundApplication()
{
    // The built-in font was made on this application's kit root, which goes with it.
    ReleaseBuiltinFont();
}

void CSoundApplication::SetSpeakerOpenHook(PFN_OPEN_SPEAKER hook)
{
    g_pfnOpenSpeaker.store(hook);
}

int CSoundApplication::OpenSpeaker(int bits)
{
    // Loaded once, so the pointer tested is the pointer called even if another thread changes the
    // hook in between.
    if (PFN_OPEN_SPEAKER hook = g_pfnOpenSpeaker.load())
        return hook(bits);
    return m_Speaker.open(m_SoundConfig.nRate, bits, m_SoundConfig.nStereo == 1, m_SoundConfig.nSpeakerParam1,
                          m_SoundConfig.nSpeakerParam2);
}

HRESULT CSoundApplication::OnStart()
{
    HRESULT hr = 0;
    if (m_SoundConfig.nRate != 0)
    {
        int result = 0;
        // With no fixed width, 16 bits are tried first and 8 after a failure, and the last result
        // counts: E_OUTOFMEMORY at 16 bits followed by 0 at 8 is a success and does not set
        // m_bOutOfMemory.
        if (m_SoundConfig.nBits != 0)
        {
            result = OpenSpeaker(m_SoundConfig.nBits);
        }
        else
        {
            result = OpenSpeaker(16);
            if (result != 0)
                result = OpenSpeaker(8);
        }
        // A speaker that cannot be made (its mixing thread or buffers) is memory running out.
        if (result == E_OUTOFMEMORY)
            m_bOutOfMemory = 1;
        hr = result == E_OUTOFMEMORY ? E_OUTOFMEMORY : result != 0 ? E_FAIL : 0;
    }
    SysRegisterStorageNotifications(m_hWnd, STORAGE_EVENTS);
    return hr;
}

HRESULT CSoundApplication::OnStop()
{
    m_Speaker.close();
    return S_OK;
}

HRESULT CSoundApplication::OnSuspend()
{
    m_Speaker.suspend();
    return S_OK;
}

HRESULT CSoundApplication::OnResume()
{
    m_Speaker.resume();
    return S_OK;
}

HRESULT CSoundApplication::OnMouseWheel(int16_t, int16_t, uint16_t, int)
{
    return S_OK;
}

HRESULT CSoundApplication::OnChar(WCHAR, DWORD)
{
    return S_OK;
}

bool CSoundApplication::AddIgnoredWindow(const WCHAR* className, const WCHAR* programPath)
{
    if (!className)
        return false;
    // The two lists run in parallel: entry i of one belongs to entry i of the other, and an empty
    // program stands for any.
    m_oIgnoredClasses.Add(CWString(className));
    m_oIgnoredModules.Add(CWString(programPath ? programPath : u""));
    return true;
}

bool CSoundApplication::IsIgnoredWindow(const std::u16string& className,
                                        const std::u16string& programPath) const
{
    // WindowProc leaves the class empty when it finds no other window; that counts as not ignored,
    // so the game quits.
    if (className.empty())
        return false;
    for (int32_t i = 0; i < m_oIgnoredClasses.GetSize(); ++i)
    {
        if (WideCompareNoCase(m_oIgnoredClasses[i].GetString(), className.c_str()) != 0)
            continue;
        const CWString& module = m_oIgnoredModules[i];
        if (module.IsEmpty() || WideCompareNoCase(module.GetString(), programPath.c_str()) == 0)
            return true;
    }
    return false;
}

bool CSoundApplication::IsOwnStorage(const std::u16string& modulePath, const WCHAR* path)
{
    if (!path)
        return false;
    // The search starts at 1 to pass over the leading slash: in "/card/game/run" it finds 5 and
    // compares "/card", while "/run" has no folder and gives false.
    size_t slash = modulePath.find(u'/', 1);
    if (slash == std::u16string::npos)
        return false;
    return WideCompareNoCase(modulePath.substr(0, slash).c_str(), path) == 0;
}

LRESULT CSoundApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ACTIVATE:
        if (LOWORD(wParam) == 0 && !m_Config.bKeepForeground)
        {
            HWND other = lParam ? (HWND)lParam : SysGetForegroundWindow();
            std::u16string className, programPath;
            if (other)
            {
                SysGetWindowProgram(other, programPath);
                SysGetWindowClass(other, className);
            }
            if (!IsIgnoredWindow(className, programPath))
                RequestQuit();
            return 0;
        }
        break;
    case WM_CHAR:
        OnChar((WCHAR)LOWORD(wParam), (DWORD)lParam);
        return 0;
    case WM_MOUSEWHEEL:
        if (m_bActive)
        {
            int16_t delta = (int16_t)HIWORD(wParam);
            // The division drops part notches: with a WHEEL_DELTA of 120, -240 gives -2 and 60
            // gives 0.
            OnMouseWheel((int16_t)LOWORD(wParam), delta, LOWORD(wParam), delta / WHEEL_DELTA);
            return 0;
        }
        break;
    case WM_FATAL_ERROR:
        // The text arrives as a malloc block that this handler owns and frees, so the sender must
        // not use it afterwards; zero means no text.
        if (wParam != 0)
        {
            SetError(reinterpret_cast<const WCHAR*>(wParam), 0);
            std::free(reinterpret_cast<void*>(wParam));
        }
        SysPostQuitMessage(QUIT_CODE_FATAL);
        SysMessageBeep(0);
        return 0;
    case WM_FILECHANGEINFO: {
        const FILECHANGENOTIFY* notify = reinterpret_cast<const FILECHANGENOTIFY*>(lParam);
        if (notify &&
            (notify->fci.wEventId == SHCNE_MEDIAINSERTED || notify->fci.wEventId == SHCNE_MEDIAREMOVED ||
             notify->fci.wEventId == SHCNE_DRIVEREMOVED || notify->fci.wEventId == SHCNE_DRIVEADD) &&
            notify->fci.dwItem1)
        {
            std::u16string module = SysGetModulePath();
            if (IsOwnStorage(module, notify->fci.dwItem1))
            {
                SetError(module.c_str(), 0);
                SysPostQuitMessage(QUIT_CODE_FATAL);
                SysMessageBeep(0);
            }
        }
        // Reached for unrelated events too, so that their notifications are also freed; notify
        // must not be used from here on.
        SysFreeStorageNotification(lParam);
        return 0;
    }
    default:
        break;
    }
    return CApplication::WindowProc(window, message, wParam, lParam);
}
