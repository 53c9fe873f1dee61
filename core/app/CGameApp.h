// The game's application object: loads the resource archives and the settings stores at start-up,
// makes the root window when the display opens, and bridges the framework and the window tree: every
// frame draws the tree, every update ticks it, every event is routed into it, all under one frame lock,
// and after each the current screen's application request is served.
#pragma once

#include "core/app/CThreadedApplication.h"
#include "core/graphics/CGameSurface.h"
#include "core/graphics/CPictureLoader.h"
#include "core/settings/SettingsStores.h"
#include "core/sound/CGameAudio.h"

#include <atomic>
#include <mutex>

class CIniStore;
class CResourceManager;
class CWindow;

// Application modes.
constexpr int32_t MODE_SWITCHING = 1;
constexpr int32_t MODE_START = 2;
constexpr int32_t MODE_SCREENS = 3;
constexpr int32_t MODE_QUIT = 4;
constexpr int32_t MODE_PLUGIN_LOAD = 5;
constexpr int32_t MODE_PLUGIN = 6;
constexpr int32_t MODE_FAILED = 9;

// Application requests that the current screen raises.
constexpr DWORD APPREQ_NONE = 0;
constexpr DWORD APPREQ_EXIT = 1;
constexpr DWORD APPREQ_RUN_PROGRAM = 3;
constexpr DWORD APPREQ_DEFAULT = 16;
constexpr DWORD APPREQ_MINIMIZE = 48;
constexpr DWORD APPREQ_QUIT = 64;
constexpr DWORD APPREQ_PREVIOUS_MODE = 96;

constexpr DWORD IDW_ROOT = 10001;
constexpr DWORD IDW_PLUGIN = 10102;

// The game's registry key (set by the program entry from the build's settings).
extern const WCHAR* g_pszGameKey;

// Makes the root window of the screens (not yet created). The program installs the screen manager's;
// the default makes an empty window.
typedef CWindow* (*PFN_CREATE_ROOT_WINDOW)();
void SetRootWindowFactory(PFN_CREATE_ROOT_WINDOW factory);

// The entry a plug-in module exports: it gets the application and the address of the modal window
// pointer and returns the plug-in's window, or null.
typedef CWindow* (*PFN_INIT_PLUGIN)(class CGameApp* app, CWindow** modalWindow);

class CGameApp : public CThreadedApplication
{
public:
    CGameApp(const AppConfig& config, const SoundConfig& soundConfig);
    ~CGameApp() override;

    HRESULT InitInstance() override;
    HRESULT OnDisplayOpened(CKitDisplay* display, void* instance) override;
    HRESULT RestoreGraphics(CKitDisplay* display, void* instance) override;
    HRESULT DrawFrame(CKitSurface* backBuffer, DWORD frameFlags) override;
    HRESULT OnStart() override;
    HRESULT OnStop() override;
    HRESULT OnSuspend() override;
    HRESULT OnResume() override;
    HRESULT OnKeyDown(DWORD vk, const KitKeyList* keys) override;
    HRESULT OnKeyUp(DWORD vk, const KitKeyList* keys) override;
    HRESULT OnPenDown(int x, int y) override;
    HRESULT OnPenUp(int x, int y) override;
    HRESULT OnPenDblClick(int x, int y) override;
    HRESULT OnPenMove(int x, int y) override;
    HRESULT OnChar(WCHAR ch, DWORD keyData) override;
    HRESULT UpdateFrame(DWORD frameFlags) override;
    // The message that memory ran out, once (not with "/NoCloseFS").
    void TellOutOfMemory() override;

    HRESULT SetMode(int32_t mode);
    // SetMode for a mode other than 0; 0 for 0.
    HRESULT SetModeIfAny(int32_t mode);
    HRESULT RestorePreviousMode();
    // 1 when the request was served (the caller then resets it), else 0.
    int HandleAppRequest(DWORD request);

    int32_t GetMode() const { return m_nMode; }
    CWindow* GetCurrentScreen() const { return m_pCurrentScreen; }
    CWindow* GetScreenManager() const { return m_pScreenManager; }
    std::recursive_mutex& GetFrameLock() { return m_csFrame; }
    const CWString& GetModulePath() const { return m_strModulePath; }
    void SetModulePath(const WCHAR* path) { m_strModulePath = path; }
    DWORD GetUpdateCount() const { return m_nUpdateCount; }
    DWORD GetFrameCount() const { return m_nFrameCount; }

protected:
    // Serves the current screen's request after a frame, an update or an event (lock held).
    void ServeCurrentRequest();
    void SetProgramDir();
    // Hands an input event to the current screen's tree under the frame lock, then serves its request.
    template <class F>
    HRESULT ForwardEvent(F&& dispatch);

    // Declared first: destroyed last, after the screens whose destructors may still take it.
    std::recursive_mutex m_csFrame;
    int32_t m_nGameFrameRate;
    CWindow* m_pScreenManager;
    CWindow* m_pCurrentScreen;
    int32_t m_nMode;
    int32_t m_nPrevMode;
    CWString m_strModulePath;
    void* m_hPlugIn;
    RECT m_rcScreen;
    DWORD m_nUpdateCount;
    DWORD m_nFrameCount;
    CWindow* m_pSavedModal;
    bool m_bShowStats;
    int32_t m_nMaxMemoryDrop;
    DWORD m_nLastFreeMemory;
    std::atomic<bool> m_bToldOutOfMemory{false};
    CGameSurface m_Frame; // holds the back buffer's pixels while the tree draws
    // Decodes the archives' pictures from the first frame on; the game thread takes them over.
    CPictureLoader m_PictureLoader;
};
