/*
 * Runs the game between the framework and its window tree. InitInstance loads the archives named
 * in the registry into the settings stores, OnDisplayOpened then enters MODE_SCREENS, which makes
 * the root window, and SetMode later swaps that root with a plug-in's window and back. Frames,
 * updates and input events take the same recursive frame lock, skip the tree while the mode is
 * MODE_SWITCHING, and afterwards serve the request the current screen has raised. The current
 * screen is either the root or a plug-in's window, and teardown depends on telling the two apart.
 */
#include "core/app/CGameApp.h"

#include "core/app/BuildConfig.h"
#include "core/app/WinMain.h"
#include "core/base/CRandomSource.h"
#include "core/base/TextNoCase.h"
#include "core/graphics/CBitmapFont.h"
#include "core/graphics/CGameSurface.h"
#include "core/graphics/TextDrawing.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/CIniStore.h"
#include "core/settings/CRegistryKey.h"
#include "core/sound/CGameAudio.h"
#include "core/sound/CSoundItem.h"
#include "core/window/CWindow.h"
#include "platform/ByteOrder.h"
#include "platform/kit/CKitDisplay.h"
#include "platform/kit/CKitInput.h"
#include "platform/system/SysAppWindow.h"
#include "platform/system/SysLibrary.h"
#include "platform/system/SysMessageBox.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysRegistry.h"
#include "platform/system/SysStatus.h"
#include "platform/system/SysStorageWatch.h"
#include "platform/system/SysText.h"
#include "platform/system/SysTime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

// Also the parent of the subkeys that APPREQ_RUN_PROGRAM opens, so a change here moves both.
const WCHAR* g_pszGameKey = u"SOFTWARE\\Velkoworks\\Fizzlo VGA SA";

namespace
{
// Reached through g_pResourceManager, which InitInstance points here; code that may run earlier
// tests that pointer for null.
CResourceManager g_ResourceManager;

CWindow* CreateEmptyRoot()
{
    return new CWindow();
}

PFN_CREATE_ROOT_WINDOW g_pfnCreateRoot = CreateEmptyRoot;

// The number 1..max that a name spells in the decimal form "%lu" gives (no sign, no leading zero), or 0.
template <class C>
uint32_t ListNumber(const C* name, uint64_t max)
{
    if (name == nullptr || name[0] < '1' || name[0] > '9')
        return 0;
    uint64_t n = 0;
    for (size_t i = 0; name[i] != 0; ++i)
    {
        // At most ten digits are taken, so the value stays below 10,000,000,000 and cannot
        // overflow 64 bits. With max 20, "12" gives 12, while "012", "21" and "1x" give 0.
        if (i >= 10 || name[i] < '0' || name[i] > '9')
            return 0;
        n = n * 10 + (uint64_t)(name[i] - '0');
    }
    return n <= max ? (uint32_t)n : 0;
}

// The numbers of a numbered list ("1".."count") that are present among the names, ascending. The
// missing ones would be looked up in vain, so a damaged count costs nothing instead of billions of
// look-ups.
template <class Names>
std::vector<uint32_t> ListedNumbers(const Names& names, uint64_t count)
{
    std::vector<uint32_t> numbers;
    for (const auto& name : names)
    {
        if (uint32_t n = ListNumber(&name[0], count))
            numbers.push_back(n);
    }
    // Names may come in any order and std::unique drops only neighbouring duplicates, so the sort
    // must come first. "10", "2", "2" and "x" with count 10 become 2, 10.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// The number of archives listed. A missing count is 0 and is not written back: a stored 0 would hide
// the count that a damaged registry of an installed game gets back from the installed one.
DWORD ReadArchiveCount(HKEY key)
{
    // The value is taken as four little-endian bytes, so the result does not depend on the
    // machine's byte order.
    BYTE value[4] = {0, 0, 0, 0};
    DWORD size = sizeof value;
    return SysRegQueryValue(key, u"ResCount", nullptr, value, &size) == SYSREG_OK ? ReadLe32(value) : 0;
}

// One line on stderr about a listed resource archive that the start cannot use as it is.
void ReportArchive(const WCHAR* path, const char* problem)
{
    std::fprintf(stderr, "resource archive %s: %s\n", SysUtf16ToUtf8(path ? path : u"").c_str(), problem);
}

// Loads the settings images listed by one archive's descriptor into the store of its type.
void LoadArchive(CResourceArchive* archive, const WCHAR* path, const char* filter, int index)
{
    // The entry at the first id of the archive's range is its descriptor. An archive without an id
    // range adds no settings and is not reported.
    DWORD first = 0, last = 0;
    if (!archive || !archive->GetIdRange(&first, &last))
        return;
    void* image = nullptr;
    DWORD size = 0;
    CIniStore descriptor;
    if (!archive->ReadById(first, &image, &size) ||
        descriptor.LoadFromMemory(image, (int32_t)size, u"mem") < 0)
    {
        ReportArchive(path, "its descriptor cannot be read");
        return;
    }
    // An archive without a "main" section or a "filter" key stays with the manager but adds no
    // settings; only a filter that differs removes it.
    int32_t main = descriptor.FindSectionIndex("main");
    if (main < 0)
        return;
    const char* archiveFilter = descriptor.FindValue(main, "filter");
    if (!archiveFilter)
        return;
    if (AnsiCompareNoCase(archiveFilter, filter) != 0)
    {
        // The function returns at once, because the archive has left the manager's list and must
        // not be read further.
        g_pResourceManager->RemoveAt(index);
        return;
    }
    const char* type = descriptor.FindValue(main, "type");
    if (!type)
        return;
    // Stays null for an unknown type; the entries are then still read, but freed again instead of
    // loaded.
    CIniStore* store = nullptr;
    if (AnsiCompareNoCase(type, "gui") == 0)
        store = &g_GuiSettings;
    else if (AnsiCompareNoCase(type, "addon") == 0)
        store = &g_AddonSettings;
    else if (AnsiCompareNoCase(type, "sound") == 0)
        store = &g_SoundSettings;
    int32_t count = descriptor.GetInt(main, "count", 0);
    // A negative count is treated as 0. With count 3 and the keys "filter", "type", "count", "1"
    // and "3", the loop visits 1 and 3.
    for (uint32_t i : ListedNumbers(descriptor.GetSection(main)->GetKeys(), count > 0 ? (uint64_t)count : 0))
    {
        char key[16];
        std::snprintf(key, sizeof key, "%u", i);
        // 0 stands for a missing id, so such a key is passed over and the rest of the list still
        // loads.
        DWORD id = descriptor.GetDword(main, key, 0);
        if (id == 0)
            continue;
        void* entry = nullptr;
        DWORD entrySize = 0;
        if (!archive->ReadById(id, &entry, &entrySize))
            continue;
        // The buffer is freed here only when no store takes it; freeing it in both branches would
        // interfere with the store's use of it.
        if (store)
            store->LoadFromMemory(entry, (int32_t)entrySize, u"mem");
        else
            std::free(entry);
    }
}
} // namespace

// Must be called before the first switch to MODE_SCREENS, since the root is made once and then
// kept. Null brings back the empty window.
void SetRootWindowFactory(PFN_CREATE_ROOT_WINDOW factory)
{
    g_pfnCreateRoot = factory ? factory : CreateEmptyRoot;
}

// The free memory is sampled here so that the first drop shown by the statistics is measured from
// the start of the program.
CGameApp::CGameApp(const AppConfig& config, const SoundConfig& soundConfig)
    : CThreadedApplication(config, soundConfig), m_nGameFrameRate(config.nFrameRate),
      m_pScreenManager(nullptr), m_pCurrentScreen(nullptr), m_nMode(MODE_START), m_nPrevMode(MODE_START),
      m_hPlugIn(nullptr), m_rcScreen{0, 0, 0, 0}, m_nUpdateCount(0), m_nFrameCount(0), m_pSavedModal(nullptr),
      m_bShowStats(false), m_nMaxMemoryDrop(0), m_nLastFreeMemory(SysAvailablePhysicalMemory())
{
}

CGameApp::~CGameApp()
{
    // The loader is stopped before the windows and members it may work beside are taken down.
    m_PictureLoader.Stop();
    if (m_pCurrentScreen)
    {
        // While a plug-in is shown the two pointers differ and both windows are deleted. Otherwise
        // they name the same window, which must be deleted once.
        if (m_pScreenManager && m_pScreenManager != m_pCurrentScreen)
            delete m_pScreenManager;
        delete m_pCurrentScreen;
        m_pScreenManager = nullptr;
        m_pCurrentScreen = nullptr;
    }
    else
    {
        delete m_pScreenManager;
        m_pScreenManager = nullptr;
    }
    // The module is unloaded after its window is deleted, because the code of that window's
    // destructor may lie in the module.
    if (m_hPlugIn)
        SysFreeLibrary(m_hPlugIn);
    SysStopStorageWatch();
}

void CGameApp::SetProgramDir()
{
    g_strProgramDir = SysGetStateFolder().c_str();
}

HRESULT CGameApp::OnStart()
{
    SetProgramDir();
    // The result is held until the end, so trouble with watching the storage does not change what
    // the start reports.
    HRESULT hr = CSoundApplication::OnStart();
    // The storage the archives lie on is watched: taking it away ends the game as a card's removal does.
    // A watcher whose thread cannot be made (short of memory) leaves the storage unwatched; the game
    // runs on.
    try
    {
        for (int32_t i = 0; g_pResourceManager && i < g_pResourceManager->m_Archives.GetSize(); ++i)
            SysWatchStorage(g_pResourceManager->m_Archives[i]->m_sPath.GetString());
    }
    catch (const std::system_error& e)
    {
        std::fprintf(stderr, "the storage of the game's archives is not watched: %s\n", e.what());
    }
    return hr;
}

HRESULT CGameApp::InitInstance()
{
    DWORD seed = SysRandomSeed();
    std::srand(seed);
    SeedEffectsRand(seed);
    SetProgramDir();
    // Must be set before the archives are loaded: LoadArchive removes archives through this
    // pointer.
    g_pResourceManager = &g_ResourceManager;

    CRegistryKey key(HKEY_LOCAL_MACHINE, g_pszGameKey, true);
    DWORD count = ReadArchiveCount(key.m_hKey);
    key.ReadDword(u"ResVersion", 1);
    CWString filterText = key.ReadString(u"ResFilter", u"1.0");
    // ToAnsi hands over a buffer that is released with delete[] after the loop. A null result is
    // passed on as an empty filter.
    char* filter = filterText.ToAnsi();

    std::vector<std::u16string> names;
    // If the names cannot be listed, no archive is loaded, and the check of the layouts below ends
    // the start.
    if (SysRegEnumValueNames(key.m_hKey, &names) != SYSREG_OK)
        names.clear();
    std::vector<uint32_t> listed = ListedNumbers(names, count);
    // A gap is reported but does not stop the start: with ResCount 3 and the values "1" and "3",
    // two archives are loaded.
    if (listed.size() < count)
        std::fprintf(stderr, "resource archives: ResCount is %lu but the registry names %lu of them\n",
                     (unsigned long)count, (unsigned long)listed.size());
    for (DWORD n : listed)
    {
        CWString name;
        name.Format("%lu", (unsigned long)n);
        CWString path = key.ReadString(name.GetString(), nullptr);
        int index = g_pResourceManager->AddArchive(path.GetString());
        if (index < 0)
        {
            ReportArchive(path.GetString(), "cannot be opened (missing, unreadable or not an archive)");
            continue;
        }
        CResourceArchive* archive = g_pResourceManager->GetArchive(index);
        // A damaged index is only reported; the archive is still loaded as far as its entries can
        // be read.
        if (!archive->IsIndexWhole())
            ReportArchive(path.GetString(),
                          "its index is damaged: entries lie outside the file or out of order");
        LoadArchive(archive, path.GetString(), filter ? filter : "", index);
    }
    delete[] filter;

    // Layouts are the one kind of settings the game cannot start without; empty add-on or sound
    // stores do not stop it here.
    if (g_GuiSettings.m_Sections.GetSize() == 0)
    {
        std::fprintf(stderr, "registry %s: %s\n", SysRegistryPath().c_str(),
                     key.m_hKey == 0 ? "cannot be read or written"
                                     : (count == 0 ? "the game's key lists no resource archive"
                                                   : "no archive it lists holds the game's layouts"));
        SysMessageBox(u"Not all resource files found.\nReinslall program.", u"Velko Fizzlo Error", MB_OK);
        return ERR_FAILED;
    }
    return S_OK;
}

HRESULT CGameApp::OnDisplayOpened(CKitDisplay* display, void*)
{
    // Without a display or a back buffer the screen rectangle is empty, and the root window is
    // created with that size.
    CKitSurface* back = display ? display->GetBackBuffer() : nullptr;
    m_rcScreen = RECT{0, 0, back ? back->GetWidth() : 0, back ? back->GetHeight() : 0};
    EnsureDefaultFont();
    g_pSpeaker = &m_Speaker;
    g_pSoundResources = g_pResourceManager;
    g_pDefaultFont = g_pBuiltinFont;
    // The order matters: the root is created inside this call from m_rcScreen, so the rectangle,
    // the font and the sound pointers are set first. The game thread is resumed last, when there
    // is a tree to update.
    SetMode(MODE_SCREENS);
    ResumeGameThread();
    return S_OK;
}

HRESULT CGameApp::RestoreGraphics(CKitDisplay*, void*)
{
    return S_OK;
}

HRESULT CGameApp::SetMode(int32_t mode)
{
    // The mutex has to be recursive, because a request served after a frame, an update or an event
    // arrives here with the lock already held.
    std::lock_guard<std::recursive_mutex> lock(m_csFrame);
    switch (mode)
    {
    case MODE_SCREENS:
        m_nPrevMode = m_nMode;
        // Keeps nested calls on this thread, which the recursive lock lets through, from drawing
        // or ticking a half-changed tree.
        m_nMode = MODE_SWITCHING;
        SetFrameRate(m_nGameFrameRate);
        SetThreadFrameRate(m_nGameFrameRate);
        // Leaves a plug-in: its window goes first and then its module, since the window's code may
        // lie there. The root is spared and shown again.
        if (m_pCurrentScreen && m_pCurrentScreen != m_pScreenManager)
        {
            delete m_pCurrentScreen;
            m_pCurrentScreen = nullptr;
            if (m_hPlugIn)
            {
                SysFreeLibrary(m_hPlugIn);
                m_hPlugIn = nullptr;
            }
        }
        if (!m_pScreenManager)
        {
            m_pScreenManager = g_pfnCreateRoot();
            if (!m_pScreenManager)
            {
                // The return value is S_OK even here; a caller learns of the failure from GetMode
                // and the quit request.
                m_nMode = MODE_FAILED;
                RequestQuit();
                return S_OK;
            }
            m_pScreenManager->Create(IDW_ROOT, &m_rcScreen, nullptr, WND_TOPMOST_FIRST);
        }
        // The modal window set aside when a plug-in was loaded, or null if none has been.
        g_pModalWindow = m_pSavedModal;
        m_pCurrentScreen = m_pScreenManager;
        m_nMode = MODE_SCREENS;
        break;
    case MODE_QUIT:
        m_nPrevMode = m_nMode;
        m_nMode = MODE_QUIT;
        RequestQuit();
        break;
    case MODE_PLUGIN_LOAD: {
        m_nPrevMode = m_nMode;
        m_nMode = MODE_SWITCHING;
        // m_strModulePath must be set before this mode is requested. If the module or its entry is
        // not found, the mode falls back and the current screen stays.
        void* module = SysLoadLibrary(m_strModulePath.GetString());
        PFN_INIT_PLUGIN entry =
            reinterpret_cast<PFN_INIT_PLUGIN>(SysGetProcAddress(module, "InitLumbraeDll"));
        if (!module || !entry)
        {
            SysFreeLibrary(module);
            m_nMode = m_nPrevMode;
            break;
        }
        m_pSavedModal = g_pModalWindow;
        g_pModalWindow = nullptr;
        CWindow* plugin = entry(this, &g_pModalWindow);
        if (!plugin)
        {
            SysFreeLibrary(module);
            m_nMode = m_nPrevMode;
            break;
        }
        // A plug-in may load another one. The old window is deleted before its module is freed,
        // and both only after the new window exists.
        if (m_pCurrentScreen && m_pCurrentScreen != m_pScreenManager)
            delete m_pCurrentScreen;
        if (m_hPlugIn)
            SysFreeLibrary(m_hPlugIn);
        m_hPlugIn = module;
        m_pCurrentScreen = plugin;
        // The window and module are already stored in the members, so after a failed Create the
        // destructor still disposes of them.
        if (plugin->Create(IDW_PLUGIN, &m_rcScreen, nullptr, 0) != 0)
        {
            m_nMode = MODE_FAILED;
            RequestQuit();
            break;
        }
        m_nMode = MODE_PLUGIN;
        break;
    }
    default:
        break;
    }
    return S_OK;
}

HRESULT CGameApp::SetModeIfAny(int32_t mode)
{
    return mode != 0 ? SetMode(mode) : S_OK;
}

HRESULT CGameApp::RestorePreviousMode()
{
    // After a plug-in load the previous mode is MODE_SCREENS, so this closes the plug-in.
    // MODE_START and MODE_PLUGIN have no case in SetMode, so going back to them changes nothing.
    return SetMode(m_nPrevMode);
}

int CGameApp::HandleAppRequest(DWORD request)
{
    switch (request)
    {
    case APPREQ_EXIT:
    case APPREQ_QUIT:
        SetMode(MODE_QUIT);
        return 1;
    case APPREQ_MINIMIZE:
        RequestMinimize();
        return 1;
    case APPREQ_PREVIOUS_MODE:
        RestorePreviousMode();
        return 1;
    case APPREQ_RUN_PROGRAM: {
        // The request carries a heap string that is copied, deleted and nulled here, so it is used
        // once. Without it nothing is started.
        CWindow* screen = m_pCurrentScreen;
        if (!screen || !screen->m_pRunProgram)
            return 0;
        m_strModulePath = *screen->m_pRunProgram;
        delete screen->m_pRunProgram;
        screen->m_pRunProgram = nullptr;
        if (screen->m_bRunFromRegistry)
        {
            // The string is then not a path but the name of a subkey of the game's key, whose
            // "exe" value holds the path.
            CWString keyPath = CWString(g_pszGameKey) + u"\\" + m_strModulePath;
            CRegistryKey key(HKEY_LOCAL_MACHINE, keyPath.GetString(), true);
            m_strModulePath = key.ReadString(u"exe", u"");
        }
        // This case returns 0, so the caller does not reset the request; it is cleared here,
        // before the program starts.
        if (g_pRootWindow)
            g_pRootWindow->m_nAppRequest = 0;
        // Input and display are given up before the other program runs and taken back afterwards,
        // also when it could not be started. Reached through ServeCurrentRequest, this holds the
        // frame lock, so frames, updates and events on other threads wait.
        m_pInput->Close();
        m_pDisplay->Suspend();
        if (RunProgram(m_strModulePath.GetString(), u"/NoCloseFS", false, false, true, false, 0) == -1)
            SysMessageBeep(0);
        m_bActive = 1;
        SysSetForegroundWindow(m_hWnd);
        SetFullScreen(m_hWnd, true);
        m_pInput->Open();
        m_pDisplay->Resume();
        return 0;
    }
    default:
        return 0;
    }
}

void CGameApp::ServeCurrentRequest()
{
    // The pointer is read again after the request, because serving it may delete the screen that
    // raised it. When a plug-in asks for the previous mode, its window is gone by then and the
    // reset lands on the root.
    if (m_pCurrentScreen && HandleAppRequest(m_pCurrentScreen->m_nAppRequest) == 1 && m_pCurrentScreen)
        m_pCurrentScreen->m_nAppRequest = 0;
}

HRESULT CGameApp::DrawFrame(CKitSurface* backBuffer, DWORD)
{
    std::lock_guard<std::recursive_mutex> lock(m_csFrame);
    ++m_nFrameCount;
    if (m_pCurrentScreen && m_nMode != MODE_SWITCHING)
    {
        // The tree draws on the display's back buffer, lent to a game surface for the frame and given
        // back even when memory runs out while it draws.
        if (backBuffer)
            m_Frame.TakePixels(backBuffer);
        HRESULT hr = S_OK;
        // Guarded returns false when memory runs out. The pixels go back to the back buffer before
        // that is looked at, so both outcomes return them.
        bool drawn = Guarded([&] { hr = m_pCurrentScreen->DrawTree(&m_Frame, 0, 0, m_rcScreen, 0); });
        if (backBuffer)
            backBuffer->TakePixels(&m_Frame);
        if (!drawn)
            return E_OUTOFMEMORY;
        // A tree that fails to draw ends the game, and its pending request is not served.
        if (hr != 0)
            RequestQuit();
        else
            ServeCurrentRequest();
    }
    // Once the first frames are out, the pictures of later screens are decoded beside the game, while
    // the free memory stays well above what the start asked for.
    if (m_nFrameCount == 2 && g_pResourceManager)
        m_PictureLoader.Start(g_pResourceManager, g_pBuild ? g_pBuild->dwMemoryThreshold : 0);
    // Drawn after the pixels are back in the back buffer, so the text lies on top of the tree.
    if (m_bShowStats && backBuffer)
    {
        // The free memory is read only for the overlay that shows it.
        DWORD available = SysAvailablePhysicalMemory();
        // The signed cast tells a drop from a gain: going from 1000 to 900 gives 100, while going
        // from 900 to 950 gives -50 and leaves the maximum alone.
        int32_t drop = (int32_t)(m_nLastFreeMemory - available);
        if (drop > m_nMaxMemoryDrop)
            m_nMaxMemoryDrop = drop;
        m_nLastFreeMemory = available;
        CWString line;
        line.Format("%lu [%.1f][%.1f] %lu", (unsigned long)m_nFrameCount,
                    (double)m_pTimer->GetLastFrameTime(), (double)m_pTimer->GetActualRate(),
                    (unsigned long)m_nMaxMemoryDrop);
        DrawTextDefault(backBuffer, 5, 15, line.GetString(), 0x0000FFFF, 0, nullptr, 0, nullptr);
        line.Format("%lu [%.1f ms] [%.1f fps]", (unsigned long)m_nUpdateCount,
                    (double)m_ThreadTimer.GetLastFrameTime(), (double)m_ThreadTimer.GetActualRate());
        DrawTextDefault(backBuffer, 5, 30, line.GetString(), 0x0000FFFF, 0, nullptr, 0, nullptr);
    }
    return S_OK;
}

HRESULT CGameApp::UpdateFrame(DWORD frameFlags)
{
    std::lock_guard<std::recursive_mutex> lock(m_csFrame);
    ++m_nUpdateCount;
    // Runs even during a mode switch or without a screen. The decoded pictures enter the cache
    // under the frame lock, so not while a frame is being drawn.
    m_PictureLoader.HandOver(g_FrameSetCache);
    if (m_pCurrentScreen && m_nMode != MODE_SWITCHING)
    {
        m_pCurrentScreen->TickTree(frameFlags);
        ServeCurrentRequest();
    }
    return S_OK;
}

template <class F>
HRESULT CGameApp::ForwardEvent(F&& dispatch)
{
    std::lock_guard<std::recursive_mutex> lock(m_csFrame);
    // Input that arrives without a screen or during a switch is dropped, not queued, and S_OK is
    // returned all the same.
    if (m_pCurrentScreen && m_nMode != MODE_SWITCHING)
    {
        dispatch(m_pCurrentScreen);
        ServeCurrentRequest();
    }
    return S_OK;
}

HRESULT CGameApp::OnKeyDown(DWORD vk, const KitKeyList* keys)
{
    return ForwardEvent([&](CWindow* screen) { screen->DispatchKeyDown(vk, keys); });
}

HRESULT CGameApp::OnKeyUp(DWORD vk, const KitKeyList* keys)
{
    return ForwardEvent([&](CWindow* screen) { screen->DispatchKeyUp(vk, keys); });
}

HRESULT CGameApp::OnChar(WCHAR ch, DWORD keyData)
{
    return ForwardEvent([&](CWindow* screen) { screen->DispatchChar(ch, keyData); });
}

HRESULT CGameApp::OnPenDown(int x, int y)
{
    // A local of this call, as in the other pen handlers, so a window must not keep its address.
    POINT received = {x, y};
    return ForwardEvent([&](CWindow* screen) { screen->DispatchPenDown(x, y, &received); });
}

HRESULT CGameApp::OnPenUp(int x, int y)
{
    POINT received = {x, y};
    return ForwardEvent([&](CWindow* screen) { screen->DispatchPenUp(x, y, &received); });
}

HRESULT CGameApp::OnPenDblClick(int x, int y)
{
    POINT received = {x, y};
    return ForwardEvent([&](CWindow* screen) { screen->DispatchPenDblClick(x, y, &received); });
}

HRESULT CGameApp::OnPenMove(int x, int y)
{
    POINT received = {x, y};
    return ForwardEvent([&](CWindow* screen) { screen->DispatchPenMove(x, y, &received); });
}

HRESULT CGameApp::OnStop()
{
    // The destructor stops the loader and the storage watch again, so both calls must bear being
    // repeated.
    m_PictureLoader.Stop();
    SysStopStorageWatch();
    m_Speaker.close();
    return S_OK;
}

void CGameApp::TellOutOfMemory()
{
    // The exchange lets one caller through even if several threads run out of memory together. It
    // comes first, so the flag is set even when the display mode suppresses the message.
    if (m_bToldOutOfMemory.exchange(true) || (m_Config.dwDisplayMode & DISPLAY_MODE_NO_CLOSE_FS))
        return;
    ShowOutOfMemoryMessage();
}

HRESULT CGameApp::OnSuspend()
{
    return S_OK;
}

HRESULT CGameApp::OnResume()
{
    // One update with no flags brings the tree forward and serves a waiting request before the
    // sound resumes.
    UpdateFrame(0);
    m_Speaker.resume();
    return S_OK;
}
